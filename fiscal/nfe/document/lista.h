#pragma once
// The owning list of the document model now lives with the shared fiscal core.
#include "base/lista.h"
