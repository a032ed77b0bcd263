#pragma once
// The emperor's city changing hands: whether the new owner takes the
// emperor in (the second outcome) or the world stops tracking him (the
// first), and how the persons of the new owner and the forces whose rulers
// regard him highly react. Offers of service by free persons are
// CPersonData::OfferService (PersonData.h, EmperorCity.cpp).

class CFootholdData;
class CForceData;

namespace emperor_city {
inline constexpr int kHighRegard = 10;
inline constexpr int kAttachmentChange = 10;
inline constexpr int kFirstOutcomeFriendship = -20;
inline constexpr int kDispleasedFriendship = -10;
inline constexpr int kPleasedFriendship = 5;
inline constexpr int kRefusalCountdown = 12;
} // namespace emperor_city

// 1 when the emperor stood in the captured city (its new owner is its force
// now; pOldOwner the one before, or null), 0 otherwise, with nothing done.
int ResolveEmperorCityCaptured(CFootholdData* pFoothold, CForceData* pOldOwner);
