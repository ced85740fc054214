#include "BmpCodec.h"
#include "Bitmap.h"
#include "Exception.h"
void ReadBmp(TStream&, TBitmap&) { throw EInvalidGraphic("BMP reading not available yet"); }
