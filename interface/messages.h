// The message channel: every line of the library is formatted into the
// parameter block's 128-byte buffer and handed to the host's callback.
#ifndef PRESOLVE_INTERFACE_MESSAGES_H
#define PRESOLVE_INTERFACE_MESSAGES_H

#include "presolve/presolve.h"

namespace presolve {

// Writes every default of the parameter block (leaves printLevel,
// messageBuffer, messageCallback and the computed dimension fields alone).
void setDefaults(PresolveParams& params);

// Calls the host's callback with the buffer; does nothing without a callback.
void emitMessage(PresolveParams& params);

// Formats one line into the buffer (truncated to 127 characters) and emits it.
// The library's formats use %ld: pass long, never int.
void emitLine(PresolveParams& params, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

}  // namespace presolve

#endif
