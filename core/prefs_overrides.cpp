// Settings the command line overrides for one run.
#include "core/prefs_overrides.h"

#include <cstring>

// Holds a short list of 32-bit values keyed by byte offset in Prefs, found by member name in the
// settings table, and copies them in and out of a record as raw words. apply has to come before
// toSave, because it records the covered words that toSave puts back; applyStepMembers rewrites a
// subset and leaves those words alone.
PrefsOverrides prefsOverrides;

namespace {
uint32_t wordAt(const Prefs& p, int offset) {
    uint32_t w;
    std::memcpy(&w, reinterpret_cast<const unsigned char*>(&p) + offset, 4);
    return w;
}
void putWord(Prefs& p, int offset, uint32_t w) {
    std::memcpy(reinterpret_cast<unsigned char*>(&p) + offset, &w, 4);
}
} // namespace

bool PrefsOverrides::set(const char* member, uint32_t bits) {
    for (int i = 0; i < prefsMemberCount; ++i) {
        const PrefsMember& m = prefsMembers[i];
        if (std::strcmp(m.name, member) != 0) continue;
        // Setting a member again replaces its value in place, so it succeeds even when the list is
        // full.
        for (int k = 0; k < count_; ++k)
            if (entries_[k].offset == m.offset) {
                entries_[k].value = bits;
                return true;
            }
        if (count_ == MaxOverrides) return false;
        const bool step = m.kind == PrefsDefault::Step || m.kind == PrefsDefault::ValueStep;
        entries_[count_++] = {m.offset, bits, 0, step};
        return true;
    }
    return false;
}

bool PrefsOverrides::setInt(const char* member, int32_t value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return set(member, bits);
}

bool PrefsOverrides::setFloat(const char* member, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return set(member, bits);
}

void PrefsOverrides::apply(Prefs& p) {
    for (int k = 0; k < count_; ++k) {
        // Read before the write: a second apply on the same record would take the override itself
        // for the covered value.
        entries_[k].covered = wordAt(p, entries_[k].offset);
        putWord(p, entries_[k].offset, entries_[k].value);
    }
}

void PrefsOverrides::applyStepMembers(Prefs& p) const {
    for (int k = 0; k < count_; ++k)
        if (entries_[k].stepMember) putWord(p, entries_[k].offset, entries_[k].value);
}

Prefs PrefsOverrides::toSave(const Prefs& current) const {
    Prefs out = current;
    for (int k = 0; k < count_; ++k)
        if (wordAt(current, entries_[k].offset) == entries_[k].value)
            putWord(out, entries_[k].offset, entries_[k].covered);
    return out;
}
