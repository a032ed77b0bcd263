#pragma once
// pending: the common UI control framework's texture table. The district
// label asks it for the icon texture of a district kind.

// pending: the texture id of a kind in the UI texture table. Stand-in: the
// kind itself.
int GetTextureIdOfKind(int nKind);
