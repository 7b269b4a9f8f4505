// A shared library with none of the entry points the program looks up, to
// stand in for a system library of the wrong kind.
extern "C" int vantoraStandIn() { return 0; }
