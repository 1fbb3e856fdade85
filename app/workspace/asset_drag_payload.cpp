#include "app/workspace/asset_drag_payload.hpp"

#include <QMimeData>
#include <string_view>

namespace quorvale::app {

QByteArray encodeAssetIDs(const std::vector<Uuid>& ids) {
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(ids.size() * 37));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) bytes.append('\n');
    const std::string text = ids[i].text();
    bytes.append(text.data(), static_cast<qsizetype>(text.size()));
  }
  return bytes;
}

std::vector<Uuid> decodeAssetIDs(QByteArrayView bytes) {
  // A line feed is one byte that never occurs inside a multi-byte UTF-8 sequence, so splitting
  // the bytes gives the same lines as splitting the decoded text, and an invalid sequence spoils
  // only its own line. A UUID text is plain ASCII, so such a line cannot parse anyway.
  std::vector<Uuid> ids;
  const std::string_view text(bytes.data(), static_cast<std::size_t>(bytes.size()));
  std::size_t start = 0;
  auto take = [&](std::size_t end) {
    if (end > start) {
      if (auto id = Uuid::parse(text.substr(start, end - start))) ids.push_back(*id);
    }
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' || (i > 0 && text[i - 1] == '\r')) continue;
    take(i);
    start = i + 1;
  }
  take(text.size());
  return ids;
}

QMimeData* makeAssetDragMimeData(const std::vector<Uuid>& ids) {
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(assetIDsMimeType), encodeAssetIDs(ids));
  return mime;
}

bool offersAssetIDs(const QMimeData& mime) {
  return mime.hasFormat(QString::fromLatin1(assetIDsMimeType));
}

std::vector<Uuid> draggedAssetIDs(const QMimeData& mime) {
  if (!offersAssetIDs(mime)) return {};
  const QByteArray bytes = mime.data(QString::fromLatin1(assetIDsMimeType));
  if (bytes.size() > maximumAssetPayloadBytes) return {};
  return decodeAssetIDs(bytes);
}

}  // namespace quorvale::app
