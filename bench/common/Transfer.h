#pragma once
// The partner of a transfer benchmark as it was before the films arrived.
#include <cstddef>

class TFilmClass;

// Drops the films appended to Partner past its first Films records, from its
// disk-number index, tree and list, and gives it back its last film id and
// its Nodes shown films.
void UndoTransfer(TFilmClass& partner, size_t films, int nodes);
