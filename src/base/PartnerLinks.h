#pragma once
// The links of the film transfer mode: a sending base and its partner point
// at each other (SendTo, SendFrom). Links are pairs: ending one clears only
// the two fields of that pair, so a base that sends to one base and
// receives from another keeps its other link.
#include <QString>
#include <vector>

class TFilmClass;

// Whether Base may become Sender's partner: another base that receives
// from nobody.
bool MayReceive(const TFilmClass& base, const TFilmClass& sender);
// Sender sends to Receiver from now on.
void LinkPartners(TFilmClass& sender, TFilmClass& receiver);
// Ends the mode from Base: its sending pair when it sends, else its
// receiving pair. Returns the partner of the pair that ended, null when
// Base was in none.
TFilmClass* EndTransferLink(TFilmClass& base);
// A base that goes ends both its pairs; returns the partners it had.
std::vector<TFilmClass*> BreakPartnerLinks(TFilmClass& base);
// Whether the base is in some pair (its window shows the transfer icon).
bool InTransferLink(const TFilmClass& base);

// "Передача в " + the receiver's file name without its folder (its caption
// while it has no file), and "Передача из " + the sender's full file name
// (likewise its caption).
QString TransferToCaption(const TFilmClass& receiver);
QString TransferFromCaption(const TFilmClass& sender);

// A new partner takes over from its sender: the default columns, the
// sender's genres and boxes, and its saved filters as the filter box. The
// partner selects the sender's filter item when it has that item (the
// sender's search entry is not taken over), else its first one.
void TakeOverFromSender(TFilmClass& partner, const TFilmClass& sender);
