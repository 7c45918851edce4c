#include "search/browser.h"
