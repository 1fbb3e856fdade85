#include "app/workspace/asset_ids_payload.hpp"

#include <QMimeData>

#include <string_view>

namespace quorvale::app::AssetIDsPayload {

QByteArray encode(const std::vector<Uuid>& assetIDs) {
  QByteArray data;
  for (std::size_t i = 0; i < assetIDs.size(); ++i) {
    if (i > 0) data.append('\n');
    data.append(QByteArray::fromStdString(assetIDs[i].text()).toUpper());
  }
  return data;
}

std::vector<Uuid> decode(const QByteArray& data) {
  std::vector<Uuid> ids;
  if (data.size() > maximumBytes) return ids;
  for (const QByteArray& raw : data.split('\n')) {
    const QByteArray line = raw.trimmed();
    // A UUID is 36 ASCII characters; anything else (other lengths, bytes that are not UTF-8)
    // cannot be one and is not handed to the parser.
    if (line.size() != 36) continue;
    if (auto id = Uuid::parse(std::string_view(line.constData(), static_cast<std::size_t>(line.size())))) {
      ids.push_back(*id);
    }
  }
  return ids;
}

bool offers(const QMimeData& data) { return data.hasFormat(mimeType); }

std::vector<Uuid> decode(const QMimeData& data) { return decode(data.data(mimeType)); }

}  // namespace quorvale::app::AssetIDsPayload
