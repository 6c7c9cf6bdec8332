// Holds the precompiled header the tests share.
