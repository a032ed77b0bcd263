#include "game/ui/TextureTable.h"

int GetTextureIdOfKind(int nKind)
{
    return nKind;
}
