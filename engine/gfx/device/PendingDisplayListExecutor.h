#pragma once
// pending: the executor's display-list objects. The
// real command stream gives the executor its timestamp and
// pipeline-statistics query tables, its screen buffers and shaders and the
// annotation interface (CreateDisplayListObjects, slot 5, and their release
// in DestroyDisplayListObjects, slot 6). Until then slot 5 takes a
// reference on the device's default sampler and makes the screen buffers,
// and slot 6 releases them and the cached state objects.

#include "engine/gfx/device/DisplayListExecutor.h"
