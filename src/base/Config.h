#pragma once
// The settings block of a base, after its film records.
class TFilmClass;
class TStream;

// Writes the block at the stream's position.
void WriteBaseSettings(TFilmClass& Base, TStream& Stream);
// Reads the block at the stream's position into the base; a damaged block
// leaves the stream's EndReached flag set.
void ReadBaseSettings(TFilmClass& Base, TStream& Stream);
// The settings of a base whose file carries no usable block.
void SetDefaultSettings(TFilmClass& Base);
