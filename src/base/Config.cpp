#include "Config.h"

#include "FilmClass.h"
#include "Stream.h"

// Until the settings sections arrive the block is empty.
void WriteBaseSettings(TFilmClass& Base, TStream& Stream) {
    (void)Base;
    (void)Stream;
}

void ReadBaseSettings(TFilmClass& Base, TStream& Stream) {
    (void)Base;
    (void)Stream;
}

void SetDefaultSettings(TFilmClass& Base) { (void)Base; }
