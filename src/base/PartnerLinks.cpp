/*
 * Keeps the SendTo/SendFrom pairs that link a sending base to its receiving partner. MayReceive
 * checks a candidate, LinkPartners sets both fields, EndTransferLink and BreakPartnerLinks clear
 * them, and TakeOverFromSender copies the sender's genres, boxes and saved filters into the new
 * partner.
 */
#include "base/PartnerLinks.h"

#include "base/FilmClass.h"
#include "base/GenresWork.h"
#include "base/MasksType.h"
#include "base/ViewModesCfg.h"

#include <QFileInfo>

bool MayReceive(const TFilmClass& base, const TFilmClass& sender) {
    return &base != &sender && !base.SendFrom;
}

void LinkPartners(TFilmClass& sender, TFilmClass& receiver) {
    // Only the two fields of this pair are set; any earlier link of either base is not cleared
    // here.
    sender.SendTo = &receiver;
    receiver.SendFrom = &sender;
}

TFilmClass* EndTransferLink(TFilmClass& base) {
    if (TFilmClass* partner = base.SendTo) {
        // The partner's back field is cleared only while it still names this base, so a link the
        // partner has with a third base stays.
        if (partner->SendFrom == &base)
            partner->SendFrom = nullptr;
        base.SendTo = nullptr;
        return partner;
    }
    if (TFilmClass* partner = base.SendFrom) {
        if (partner->SendTo == &base)
            partner->SendTo = nullptr;
        base.SendFrom = nullptr;
        return partner;
    }
    return nullptr;
}

std::vector<TFilmClass*> BreakPartnerLinks(TFilmClass& base) {
    std::vector<TFilmClass*> partners;
    if (base.SendTo)
        partners.push_back(base.SendTo);
    // A base that sends to and receives from the same partner lists that partner once.
    if (base.SendFrom && base.SendFrom != base.SendTo)
        partners.push_back(base.SendFrom);
    base.DetachPartners();
    return partners;
}

bool InTransferLink(const TFilmClass& base) {
    return base.SendTo || base.SendFrom;
}

QString TransferToCaption(const TFilmClass& receiver) {
    const QString name =
        receiver.FileName.isEmpty() ? receiver.Caption : QFileInfo(receiver.FileName).fileName();
    return QStringLiteral("Передача в ") + name;
}

QString TransferFromCaption(const TFilmClass& sender) {
    return QStringLiteral("Передача из ") +
           (sender.FileName.isEmpty() ? sender.Caption : sender.FileName);
}

void TakeOverFromSender(TFilmClass& partner, const TFilmClass& sender) {
    DefaultViewModes(partner.ViewModes);
    InitGenres(partner.Genres);
    partner.Genres += sender.Genres;
    InitBoxes(partner.Boxes);
    partner.Boxes += sender.Boxes;

    InitMasks(partner.SearchMasks);
    TBaseViewState& view = partner.ViewState;
    view.FilterItems.clear();
    for (int i = 0; i < sender.SearchMasks.Names.size(); ++i) {
        AddMask(partner.SearchMasks, sender.SearchMasks.Names[i],
                sender.SearchMasks.Exprs.value(i));
        view.FilterItems.push_back({sender.SearchMasks.Names[i], i, std::nullopt});
    }
    // The sender's item by its place, when the partner has the same item
    // there; otherwise the first, so that the copied films show.
    const std::vector<TFilterItem>& own = sender.ViewState.FilterItems;
    const int index = sender.ViewState.FilterIndex;
    // A match needs four things: the index is valid in both lists, the sender's item is not a
    // search entry, and the items at that place share both text and mask index. Otherwise the
    // first item is chosen, or -1 when there are no masks.
    const bool same = index >= 0 && index < int(own.size()) &&
                      index < int(view.FilterItems.size()) && !own[size_t(index)].Search &&
                      own[size_t(index)].Text == view.FilterItems[size_t(index)].Text &&
                      own[size_t(index)].MaskIndex == view.FilterItems[size_t(index)].MaskIndex;
    view.FilterIndex = same ? index : (view.FilterItems.empty() ? -1 : 0);
}
