#include "ext/PluginExport.h"

#include "base/Description.h"
#include "base/Errors.h"
#include "base/FilmClass.h"
#include "base/FilmRelease.h"
#include "base/Win1251.h"
#include "base/ZCodec.h"
#include "ext/PluginTypes.h"
#include "ext/PluginView.h"

#include <QFile>
#include <optional>

namespace {

// Null for an empty text, as the interface passes it.
const char* TextOrNull(const QByteArray& bytes) {
    return bytes.isEmpty() ? nullptr : bytes.constData();
}

// The description as plain text; throws when it cannot be read.
QString PlainDescription(const TFilmClass& base, TFilmType& film) {
    if (film.Description.isEmpty()) {
        if (film.DescriptionSize <= 0 || film.DescriptionOffset == 0 || base.FileName.isEmpty())
            return {};
        film.Description =
            ReadStoredDescription(base.FileName, film.DescriptionOffset, film.DescriptionSize);
    }
    return DescriptionPlainText(DecompressBlock(film.Description, 15));
}

} // namespace

TExportResult RunExport(TFilmClass& base, const TPluginFunctions& plugin,
                        const TExportRequest& request) {
    TExportResult result;
    if (plugin.Error)
        return result;
    const int count = int(request.Films.size());
    // A path is bytes in the file system's encoding, not a film text.
    const QByteArray fileName = QFile::encodeName(request.FileName);
    if (plugin.Direct_Send_Open(TextOrNull(fileName), count) != 0)
        return result;
    result.Opened = true;
    // The films stay (the progress lets the message loop run), and the view
    // of the base stays valid until the plug-in's close has run: both are
    // made before the closer, so they go after it.
    const TFilmHold hold;
    std::optional<TPluginBaseView> view;
    // Whatever happens below, an accepted open is closed.
    struct TCloser {
        const TPluginFunctions& Plugin;
        ~TCloser() { Plugin.Direct_Send_Close(); }
    } closer{plugin};

    view.emplace(base);
    plugin.Direct_Set_Base_Info(view->Films(), view->DiskIndex());
    if (plugin.Add_Quality_String) {
        for (const QString& quality : base.Qualities) {
            const QByteArray name = Win1251::Encode(quality);
            plugin.Add_Quality_String(TextOrNull(name));
        }
    }
    for (int i = 0; i < count; ++i) {
        if (request.Progress)
            request.Progress(i + 1, count);
        TFilmType* film = request.Films[size_t(i)];
        if (!film)
            continue;
        const kv_film* cfilm = view->Film(film);
        if (!cfilm)
            continue;
        QByteArray description;
        if (request.WithDescription) {
            try {
                description = Win1251::Encode(PlainDescription(base, *film));
            } catch (const Exception&) {
                result.UnreadableDescriptions << film->TranslatedTitles.Get(0);
            }
        }
        // A box number outside the list is shown without a name in the tree;
        // the plug-in gets the same.
        const QByteArray box = film->Box >= 0 && film->Box < base.Boxes.size()
                                   ? Win1251::Encode(base.Boxes[film->Box])
                                   : QByteArray();
        plugin.Direct_Send_Data(cfilm, TextOrNull(description), TextOrNull(box));
        ++result.Sent;
    }
    return result;
}

QString UnreadableDescriptionsMessage(const QStringList& titles) {
    if (titles.isEmpty())
        return {};
    return QStringLiteral("Описания этих фильмов не удалось прочитать, они экспортированы без "
                          "описания:\n") +
           titles.join(QStringLiteral("\n"));
}
