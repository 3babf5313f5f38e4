#include "display/page_layout.h"
