#include "BmpCodec.h"
#include "Bitmap.h"
#include "Exception.h"
void WriteBmp(const TBitmap&, TStream&) { throw EInvalidGraphic("BMP writing not available yet"); }
