// A file in a folder below its layer that reaches up into the PDF layer: refused like any other.
#include "../../rtl/Text.h"
#include "../../pdf/PdfWriter.h"
