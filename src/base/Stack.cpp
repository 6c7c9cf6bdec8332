/*
 * Instantiates TStack<int32_t> once here, matching the extern template declaration in the header.
 */
#include "base/Stack.h"

template class TStack<int32_t>;
