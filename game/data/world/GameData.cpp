#include "game/data/world/GameData.h"

#include "game/services/archive/ArchiveStream.h"

bool IGameData::SerializeNothing(const ArchiveStream& stream)
{
    return stream.GetErrorCount() == 0;
}
