#pragma once
// The demo data files: each file the game reads, built in its stored form
// from the demo world (DemoWorld.h) or from demo tables, and the writer of
// the whole set into a folder laid out as the game's folder:
//   <folder>/0000/Map.bin                hex terrains and areas
//   <folder>/0000/experience_data.bin    force levels and ability growth
//   <folder>/0000/opcamera_data.bin      opening camera of each force
//   <folder>/0000/bt.bin                 the AI's four demo trees
//   <folder>/0000/param_s.bin            the AI's script file
//   <folder>/0000/demo_shaders.s2v       the shader archive (DemoShaders.h)
//   <folder>/0000/demo_textured.s2v      the textured shader archive
//   <folder>/0001_JP/msggame.bin         messages (placeholder texts)
//   <folder>/0001_JP/msgdata.bin         data texts (placeholder texts)
//   <folder>/0010_JP/fixdata.grv         fixed data (through the archive)
//   <folder>/0010_JP/sceda00.grv         scenario 0 (through the archive)
//   <folder>/0002/*.rdb                  the system databases
//                                        (DemoSystemDatabases.h)

#include "tools/datawriters/PackageWriter.h"

#include <cstdint>
#include <string>
#include <string_view>

class CGorvData;

namespace demodata {

using datawriters::Bytes;

// "0000/Map.bin": a 4-byte header (the hex count), then one 16-byte record
// per hex in id order: column (u16), row (u16), terrain id (u16), area id
// (u16), the owner force (u8) and seven zero bytes. The game reads only the
// terrain and area words.
inline constexpr std::uint32_t kMapHexCount = 48400;
inline constexpr std::size_t kMapRecordSize = 16;
Bytes BuildMapFile(const CGorvData& root);

// "0000/experience_data.bin": a package (layout 0) of two indexed tables,
// entry 0 the 11 force levels, entry 1 the 101 ability growth entries, each
// table an int32 count and (int32 index, the entry's stored form) per entry.
// Level n (1..10) begins at 1000 n^2 experience; ability value v (1..100) of
// ability k needs 40 v^2 + 10 k v experience.
Bytes BuildExperienceFile();
// The experience level thresholds and growth values written above.
std::uint32_t DemoLevelThreshold(int nLevel);
int DemoLevelGroupCapacity(int nLevel);
int DemoLevelBonus(int nLevel);
std::uint32_t DemoGrowthValue(int nValue, int nAbility);

// "0000/opcamera_data.bin": a package (layout 0) whose entry 0 is the
// indexed table of 52 entries of four int32, one per force id: the column
// and row of the force's ruler's city, a distance and an angle (all 0 for a
// force not in play).
inline constexpr int kCameraDistance = 1200;
inline constexpr int kCameraAngle = 45;
Bytes BuildOpeningCameraFile(const CGorvData& root);

// "msggame.bin": the messages of indexes 0..kMessagesPerSection - 1 of
// sections 0..4 and every index of section 9 (where ids 60000..69999 are
// read), each the text
// "message <n>" ended by END, n the id it is stored under (section x 10000
// + index).
inline constexpr std::uint32_t kMessagesPerSection = 5000;
Bytes BuildGameMessageFile();
// The placeholder text of message id n.
std::string GameMessageText(std::uint32_t nId);

// "msgdata.bin": four tables of placeholder texts naming their row. Table 0
// (2484 rows): row 327 + p for p = 1..2156 is "person <p> name" (the name
// that GetPersonOrMessageName gives person id p), the others "data <row>".
// Table 1 (3000 rows): "text <row>", except the rows the text utilities
// build with: 827..836 the full-width digits 0..9, 851 the full-width minus,
// 847, 848 and 850 the suffixes of force, title and army unit names, 1173
// and 1174 the genders. Table 2 (100 rows) "table2 <row>", table 3 (1000
// rows) "table3 <row>".
inline constexpr std::uint32_t kDataTable0Rows = 2484;
inline constexpr std::uint32_t kDataTable1Rows = 3000;
inline constexpr std::uint32_t kDataTable2Rows = 100;
inline constexpr std::uint32_t kDataTable3Rows = 1000;
inline constexpr std::uint32_t kPersonNameRowBase = 327;
Bytes BuildDataMessageFile();
// The placeholder text of row nRow of table nTable.
std::string DataMessageText(std::size_t nTable, std::uint32_t nRow);

// Paths of the files under the game's folder.
inline constexpr const char* kMapFilePath = "0000/Map.bin";
inline constexpr const char* kExperienceFilePath = "0000/experience_data.bin";
inline constexpr const char* kOpeningCameraFilePath = "0000/opcamera_data.bin";
inline constexpr const char* kAiTreeFilePath = "0000/bt.bin";
inline constexpr const char* kAiScriptFilePath = "0000/param_s.bin";
inline constexpr const char* kGameMessageFilePath = "0001_JP/msggame.bin";
inline constexpr const char* kDataMessageFilePath = "0001_JP/msgdata.bin";

// Writes every file above under folder (creating the folders); 0 on
// success, else a negative code, with the failing path in *pFailedPath
// when it is not null.
inline constexpr int kWriteOk = 0;
inline constexpr int kWriteNoFolder = -1;
inline constexpr int kWriteFileFailed = -2;
int WriteDemoDataFiles(const std::string& folder, const CGorvData& root, std::string* pFailedPath);

// The archive files of the set: the fixed data with a plain body and
// scenario 0 with a compressed one, as the game's own files come. They are
// written by the archive (WriteDataFile) from the process's world root, so
// the engine with its file service must be running.
inline constexpr const char* kFixedDataFilePath = "0010_JP/fixdata.grv";
inline constexpr const char* kScenarioFilePath = "0010_JP/sceda00.grv";

// Writes the two archive files above under folder from the process's world
// root; 0, kWriteNoFolder when "0010_JP" cannot be made, kWriteFileFailed
// with the failing path in *pFailedPath (when not null).
int WriteDemoArchiveFiles(const std::string& folder, std::string* pFailedPath);

// The whole set: WriteDemoDataFiles from root, WriteDemoSystemDatabases,
// then WriteDemoArchiveFiles.
// root must be the process's world root (the archive writes that one).
int WriteDemoDataSet(const std::string& folder, const CGorvData& root, std::string* pFailedPath);

// Writes bytes to path whole, replacing the file; false on any failure.
bool WriteWholeFile(const std::string& path, const Bytes& bytes);

} // namespace demodata
