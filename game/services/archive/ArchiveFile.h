#pragma once
// The file an archive image comes from or goes to. The archive stream never
// opens or closes it: the caller opens it (creating it for a save) and keeps
// it until the stream is finished. The stream touches it three times at
// most: the size and one whole read when an archive is opened for reading,
// and one whole write when an image is flushed.

#include "host/File.h"

#include <cstdint>

// pending: the archive's file moves onto baselib::CFile (the game's own file
// object over the file service); until that exists it is an open host file,
// and the three calls below stand in for its GetSize, Read (with the seek back
// to the start) and Write.
using ArchiveFile = host::CFile;

// The file's size; false when it cannot be had or does not fit 32 bits.
bool GetArchiveFileSize(const ArchiveFile& file, std::uint32_t& nSize);

// Reads nSize bytes from the start of the file into pData; false unless all
// of them could be read.
bool ReadArchiveImageFromFile(const ArchiveFile& file, void* pData, std::uint32_t nSize);

// pending: moves onto baselib::CFile::Write. Writes an image in one write
// where the game file's own write position stands after the file was created
// and written: at its end (the start, for the new file of a save). False
// unless every byte was written.
bool WriteArchiveImageToFile(const ArchiveFile& file, const void* pData, std::uint32_t nSize);
