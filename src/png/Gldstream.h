#pragma once

// The buffered byte streams the image codecs build on.
#include "GldGraphicReadStream.h"
#include "GldGraphicWriteStream.h"
#include "GldPixelFormat.h"
#include "GldReadStream.h"
#include "GldWriteStream.h"
