#pragma once
// Dates and times as the report writes them: the exact arithmetic of TDateTime values and Unix
// time stamps (date_arithmetic.h), the pictures such as "m/d/yy" (date_picture.h), and the
// report's date and time text (date_time_writer.h).

#include "date_arithmetic.h"
#include "date_picture.h"
#include "date_time_writer.h"
