// SPDX-License-Identifier: MIT
#pragma once

// The run's failures are the core's: the page's runs end with the same ones.
#include "core/csv/BatchError.h"
