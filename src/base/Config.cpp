#include "Config.h"

#include "ConfigClass.h"
#include "FilmClass.h"
#include "Stream.h"

// Until the settings sections arrive the block is an empty store.
void WriteBaseSettings(TFilmClass& Base, TStream& Stream) {
    (void)Base;
    TConfig config;
    config.SaveToStream(Stream, Stream.Position());
}

void ReadBaseSettings(TFilmClass& Base, TStream& Stream) {
    (void)Base;
    TConfig config;
    config.LoadFromStream(Stream, Stream.Position());
}

void SetDefaultSettings(TFilmClass& Base) {
    (void)Base;
}
