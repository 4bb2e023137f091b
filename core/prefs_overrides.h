// Settings the command line overrides for one run: laid over the loaded record, and kept out
// of what a save writes, so that the file keeps the user's own look.
#pragma once
#include <cstdint>

#include "core/prefs.h"

class PrefsOverrides {
  public:
    static constexpr int MaxOverrides = 16;

    void clear() { count_ = 0; }
    int count() const { return count_; }
    // By member name (the settings table's); false for an unknown name or a full list.
    bool setInt(const char* member, int32_t value);
    bool setFloat(const char* member, float value);
    // Lays every override over p, remembering the value each one covers.
    void apply(Prefs& p);
    // Lays the overrides of the members the scene steps set over p again.
    void applyStepMembers(Prefs& p) const;
    // The record a save writes: every overridden member that still holds its override gets
    // back the value it covered; a member the user has changed since keeps the new value.
    Prefs toSave(const Prefs& current) const;

  private:
    struct Entry {
        int offset;
        uint32_t value;
        uint32_t covered;
        bool stepMember;
    };
    bool set(const char* member, uint32_t bits);
    Entry entries_[MaxOverrides] = {};
    int count_ = 0;
};

// The overrides of this run (none until the entry point sets them).
extern PrefsOverrides prefsOverrides;
