#pragma once
// The archive of the world: one object reads a fixed-data file, a scenario
// or a save into the world root's pools, or writes the world into a save.
//
// Every archive file is an int32 data version, a header (SaveHeader.h) and
// a body. The body is the world in a fixed order: the 34 record tables, each
// a counted section closed by its section number, then the environment
// block, the world state and a row of markers. Fixed data stores each
// record's fixed part; scenarios and saves store the state part, a scenario
// with the stream's scenario flag set so that records leave out their
// save-only tail.
//
// An archive object serves one operation and reports its outcome as one
// result code (0, or one of the negative kArchive... codes below); the code
// is sticky, so every later step of the same object does nothing. A save is
// written whole into a temporary file in the save folder and only then put
// in the slot file's place (CommitSave), so a failed save never damages the
// previous one.

#include "game/services/archive/ArchiveStream.h"

#include <cstdint>
#include <memory>
#include <string>

class ArchiveStream;
class CGorvData;

namespace baselib {
class CFile;
}

// Result codes of the archive operations.
inline constexpr int kArchiveOk = 0;
inline constexpr int kArchiveOpenFailed = -100;       // the file cannot be opened or read
inline constexpr int kArchiveFixedDataBroken = -210;  // stream error or bad framing in fixed data
inline constexpr int kArchiveScenarioBroken = -221;   // ... in a scenario
inline constexpr int kArchiveSaveBroken = -222;       // ... in a save
inline constexpr int kArchiveWriteFailed = -300;      // the image could not be written or put in place
inline constexpr int kArchiveSaveStreamFailed = -323; // stream error while writing a save
inline constexpr int kArchiveCreateFailed = -402;     // the temporary file cannot be created
inline constexpr int kArchiveCannotReplace = -500;    // the old save file is protected
inline constexpr int kArchiveNewerVersion = -700;     // the save header comes from a newer version

// The data version this system writes.
inline constexpr std::int32_t kArchiveDataVersion = kArchiveVersionCurrent;
// Number of record sections of a body; section 33 exists from
// kVersionNeighborSection on.
inline constexpr int kArchiveSectionCount = 34;
// Markers of the bodies.
inline constexpr std::int32_t kArchiveMarkerEnvironment = 100;
inline constexpr std::int32_t kArchiveMarkersAfterWorld[4] = {101, 102, 104, 105};

class CGRVArchive {
public:
    // The save header (SaveHeader.h) and the header of fixed-data and
    // scenario files.
    struct SaveDataHeader;

    CGRVArchive();
    // Closes and frees the stream and the file.
    virtual ~CGRVArchive();
    CGRVArchive(const CGRVArchive&) = delete;
    CGRVArchive& operator=(const CGRVArchive&) = delete;

    // Loaders: each resets nothing (the caller resets the world first),
    // reads the file whole and fills the pools. The path, when not empty,
    // replaces the one derived from the slot or number. Result 0, or
    // kArchiveOpenFailed, kArchiveNewerVersion (saves) or the kind's broken
    // code (a stream error, a section count outside its table, a section
    // number, marker or state word that does not match).
    int LoadFixedData();
    int LoadScenario(int nScenario, const char* pszPath);
    int LoadSave(int nSlot, const char* pszPath);
    // Opens the file and the stream for reading and finishes at once.
    int Probe(int nSlot, const char* pszPath);

    // Saving, in three steps: BeginSave creates the temporary file and
    // builds version, header and body in the stream's memory image
    // (WriteSave); CommitSave compresses the body, writes the image to the
    // temporary file in one write, pushes it to the disk and renames it
    // over the slot file. The temporary file is removed on every failure
    // except kArchiveCannotReplace, which keeps the new image beside the
    // protected old save.
    int BeginSave(int nSlot, const char* pszPath);
    int WriteSave();
    int CommitSave();

    // Closes and frees the stream and the file (FinishSave, destruction).
    void CloseAll();

    int GetResult() const { return m_nResult; }
    void SetResult(int nResult) { m_nResult = nResult; }
    int GetSlot() const { return m_nSlot; }
    std::int32_t GetVersion() const { return m_nVersion; }
    std::int32_t GetHeaderLength() const { return m_nHeaderLength; }
    std::int32_t GetCompressed() const { return m_nCompressed; }
    const std::string& GetComment() const { return m_szComment; }
    void SetComment(const char* pszComment) { m_szComment = pszComment ? pszComment : ""; }
    const std::string& GetPath() const { return m_szPath; }
    const std::string& GetTemporaryPath() const { return m_szTemporaryPath; }
    ArchiveStream* GetStream() const { return m_pStream.get(); }

private:
    enum class EKind { FixedData, Scenario, Save };

    int Load(EKind eKind, int nSlot, const std::string& path);
    bool CreateFileAndStream();
    void RemoveTemporaryFile();

    std::unique_ptr<baselib::CFile> m_pFile;
    std::unique_ptr<ArchiveStream> m_pStream;
    std::int32_t m_nVersion = kArchiveDataVersion;
    std::int32_t m_nHeaderLength = 0;
    std::int32_t m_nSlot = 0;
    std::int32_t m_nResult = kArchiveOk;
    std::int32_t m_nCompressed = 1;
    std::string m_szComment;
    std::string m_szPath;
    std::string m_szTemporaryPath;
};

// The two bodies, read or written in the stream's direction on the
// process's world root. True when every section number and marker matched
// (and, for the state body, the state word was 0) and the stream counts no
// error. A section count read below its table's capacity is taken: the
// records beyond it keep what the world reset before the load left them.
// A count below 0 or above the capacity counts a stream error.
bool SerializeFixedBody(CGRVArchive& archive, ArchiveStream& stream);
bool SerializeStateBody(CGRVArchive& archive, ArchiveStream& stream);

// Writes a fixed-data file (bScenario false) or a scenario file from the
// current world: data version 26, a data-file header with the magic, the
// world's title, the present time and the compressed flag, then the body,
// compressed when asked. The game never writes these files; the demo-data
// tool does, through the same section code the loaders read. Result 0,
// kArchiveCreateFailed when the file cannot be created, kArchiveSaveStreamFailed
// on a stream error, kArchiveWriteFailed when the image cannot be written.
int WriteDataFile(const std::string& path, bool bScenario, bool bCompressed);
