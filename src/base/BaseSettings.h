#pragma once
// The settings of a base that its settings block stores. TFilmClass inherits
// them, so they read as fields of the base (Base->UseBackup).
#include <cstdint>

struct TBaseSettings {
    uint8_t UseBackup = 0;     // make a backup copy before saving
    uint8_t Fragment = 25;     // percent of dead weight that triggers the warning
    int32_t FElemCount = 1000; // bases with fewer films are not checked
};
