// Storing a description after OK of the film edit dialog: a document with a
// 2 MB JPEG picture becomes the compressed "KLD1" block. The JPEG keeps its
// bytes, so storing costs little more than compressing those bytes, the
// reference.
#include "base/Description.h"
#include "base/DescriptionSession.h"
#include "base/FilmTypes.h"
#include "common/FilmGenerator.h"
#include "common/Paired.h"

#include <QBuffer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

namespace {

// A photograph-sized JPEG of about 2 MB: noise keeps the encoder from
// making it small.
QByteArray LargeJpeg() {
    QImage image(1600, 1100, QImage::Format_RGB32);
    TBenchRandom random(11);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const uint64_t r = random.Next();
            line[x] = qRgb(int(r & 0xFF), int((r >> 8) & 0xFF), int((r >> 16) & 0xFF));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

void BM_StoreDescriptionWithJpeg(benchmark::State& state) {
    const QByteArray jpeg = LargeJpeg();
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("Сталкер. Фильм Андрея Тарковского по мотивам повести "
                                     "братьев Стругацких «Пикник на обочине».\n"));
    QTextImageFormat picture;
    picture.setName(AddDescriptionPicture(doc, jpeg));
    cursor.insertImage(picture);
    const TDescriptionSession session;
    TFilmType film;
    RunPaired(
        state, 1.5,
        [&] {
            doc.setModified(true);
            return Seconds([&] { session.Store(film, doc); });
        },
        [&] {
            QByteArray packed;
            const double s = Seconds([&] { packed = PackDescription(jpeg); });
            benchmark::DoNotOptimize(packed.data());
            return s;
        });
    if (film.DescriptionSize < jpeg.size() / 2)
        state.SkipWithError("the picture was not stored");
    state.counters["jpeg_bytes"] = double(jpeg.size());
}

} // namespace

BENCHMARK(BM_StoreDescriptionWithJpeg)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Rich-text documents need fonts.
    return RunGuiBenchmarks(argc, argv);
}
