// The text of the general error box: the window's own Russian wording by the kind of
// the error. The engine's texts (English, for other callers of the engine) are not
// shown; an input/output error names its file and, where the system said one of the
// usual reasons, that reason.
#pragma once

#include <QString>

#include <exception>

// The text for error. Texts of errors that are not the engine's (the interface's
// own, already Russian, as code page 1251 bytes) are shown as they are.
QString ErrorText(const std::exception_ptr& error);
