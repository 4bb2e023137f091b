// A bank of up to 100 drifting sine oscillators that give the motion its organic drift.
#pragma once

class OscillatorBank {
  public:
    static constexpr int MaxOscillators = 100;

    OscillatorBank() = default;
    OscillatorBank(float switchRate, float retargetRate, float approach)
        : switchRate(switchRate), retargetRate(retargetRate), approach(approach) {}
    virtual ~OscillatorBank() = default;

    void init(int n);
    void advance(float dt, float speedScale);
    float value(int i, float freq, float amp, float offset) const;
    float valueShifted(int i, float freq, float shift, float amp, float offset) const;

    // Slots from count upwards are not advanced, but they can still be read and give whatever
    // phase they last held.
    float phase[MaxOscillators] = {};
    float speed[MaxOscillators] = {};
    float target[MaxOscillators] = {};
    int driven[MaxOscillators] = {};
    int count = 0;
    // Both rates are chances per unit of dt, tested once per oscillator in each advance().
    float switchRate = 2.0f;
    float retargetRate = 0.1f;
    // dt * approach has to stay at or below 1, or a speed overshoots its target.
    float approach = 1.0f;
};
