#pragma once
// tools: what builds the game's data files outside the game, for the demo
// data set and for test fixtures. Nothing of the game links this folder.
//
//   datawriters/PackageWriter.h   packages (offset tables of blocks)
//   datawriters/XLTableWriter.h   "XL" data tables
//   datawriters/MessageWriters.h  message programs, "msggame.bin", "msgdata.bin"
//   demodata/DemoWorld.h          the demo world built into a world root
//   demodata/WorldCheck.h         the consistency check of a world
//   demodata/DemoFiles.h          the demo data files and their writer
//   programs/DemoData.cpp         demodata <folder>: writes the set
