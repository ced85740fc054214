#pragma once

// The unit of the two size boxes, numbered as the unit choice lists them.
enum class TResizeUnit { Pixels = 0, Percent = 1 };

// One of the two size boxes.
enum class TSizeBox { Width, Height };
