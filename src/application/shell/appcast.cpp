/*
 * Pulls version offers out of an update feed and picks the one worth announcing. The reader walks
 * the XML as a stream, gathers the fields of the open item and turns them into a result when that
 * item closes. The selection then compares the parsed versions, not their text.
 */
#include "application/shell/appcast.h"

#include <QXmlStreamReader>

namespace qm {

namespace {

// Bounds the number of results kept, not the number of item elements read, since items without a
// readable version do not count.
constexpr std::size_t kMaxItems = 1000;

struct PendingItem {
    QString title;
    QString shortVersion;
    QString version;
};

// Feed attributes and elements carry a namespace prefix; they are matched by local name.
void takeAttributes(const QXmlStreamAttributes& attributes, PendingItem& item) {
    for (const QXmlStreamAttribute& a : attributes) {
        // An unprefixed "version" attribute is passed over, so only a namespaced one can set the
        // item's version.
        if (a.prefix().isEmpty()) {
            continue;
        }
        if (a.name() == QLatin1String("shortVersionString")) {
            item.shortVersion = a.value().toString().trimmed();
        } else if (a.name() == QLatin1String("version")) {
            item.version = a.value().toString().trimmed();
        }
    }
}

}  // namespace

std::vector<AppcastItem> readAppcast(const QByteArray& xml) {
    std::vector<AppcastItem> items;
    QXmlStreamReader reader(xml);
    std::optional<PendingItem> item;
    while (!reader.atEnd() && items.size() < kMaxItems) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto name = reader.name();
            if (name == QLatin1String("item") && reader.prefix().isEmpty()) {
                // Starts from empty fields, so nothing carries over from an earlier item.
                item.emplace();
            } else if (!item) {
                continue;
            } else if (name == QLatin1String("enclosure")) {
                takeAttributes(reader.attributes(), *item);
            } else if (name == QLatin1String("title") && reader.prefix().isEmpty()) {
                item->title = reader.readElementText(QXmlStreamReader::SkipChildElements);
            } else if (name == QLatin1String("shortVersionString") && !reader.prefix().isEmpty()) {
                item->shortVersion =
                    reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            } else if (name == QLatin1String("version") && !reader.prefix().isEmpty()) {
                item->version =
                    reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            }
        } else if (reader.isEndElement() && item && reader.name() == QLatin1String("item") &&
                   reader.prefix().isEmpty()) {
            // The fallback covers an empty short version only; a short version that is present but
            // cannot be parsed drops the item, even if its "version" would parse.
            const QString text = item->shortVersion.isEmpty() ? item->version : item->shortVersion;
            if (auto version = SoftwareVersion::parse(text)) {
                items.push_back({item->title, text, *version});
            }
            item.reset();
        }
    }
    return items;
}

std::optional<AppcastItem> newerItem(const std::vector<AppcastItem>& items,
                                     const SoftwareVersion& current) {
    std::optional<AppcastItem> newest;
    for (const AppcastItem& item : items) {
        // With 1.2 current and 1.3, 1.5, 1.4 offered, the choice goes from 1.3 to 1.5 and stays
        // there.
        if (item.version.isNewerThan(current) &&
            (!newest || item.version.isNewerThan(newest->version))) {
            newest = item;
        }
    }
    return newest;
}

}  // namespace qm
