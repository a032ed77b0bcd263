#pragma once
// engine/platform/files: the engine's file service. Every data file is read
// and every save written through it: 64-bit handles with result codes,
// waited or asynchronous requests served by the disc, hard-disk and network
// device workers from eight priority queues, drive-mode or slash-mode mounts
// over the host's drive table, directory search, and an optional block
// cache.
//
//   FileService.h     the service, its configuration and its calls
//   FileTypes.h       result codes, states, mode and configuration bits,
//                     FileInfo, FileDateTime, custom files, MapOsError
//   WideString.h      UTF-16 path routines, NormalizePath, MatchWildcard
//   FileBlockCache.h  the block cache and the reserved mirror cache
//   FileDevice.h      the device workers and their queues
//   FileRecords.h     the service's tables (mounts, file records, slots)

#include "engine/platform/files/FileBlockCache.h"
#include "engine/platform/files/FileService.h"
#include "engine/platform/files/FileTypes.h"
#include "engine/platform/files/WideString.h"
