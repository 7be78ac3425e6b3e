#pragma once

// The size of the buffer a host gives to the exported functions that write
// a result (a code, a field's value), terminator included. The functions
// take no size argument: a longer result is cut to fit.
inline constexpr int kDimensioneBufferRisultato = 65536;
