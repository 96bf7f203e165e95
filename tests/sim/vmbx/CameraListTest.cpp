#include "VmbxTest.h"
