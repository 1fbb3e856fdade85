#pragma once

// The drag payload of photos from the media bin: asset identifiers as UTF-8 text, one
// upper-case UUID a line. On X11 and Wayland any program can offer data of this type, so
// reading it trusts nothing: lines that are not identifiers are skipped.

#include <QByteArray>
#include <QString>

#include <vector>

#include "core/base/uuid.hpp"

class QMimeData;

namespace quorvale::app::AssetIDsPayload {

inline const QString mimeType = QStringLiteral("application/x-quorvale-asset-ids");

// Payloads larger than this are not read at all (a bin never drags anywhere near it).
inline constexpr qsizetype maximumBytes = 64 << 20;

QByteArray encode(const std::vector<Uuid>& assetIDs);
// The identifiers in order, unreadable lines (and text that is not UTF-8) skipped.
std::vector<Uuid> decode(const QByteArray& data);
// Whether `data` offers the type at all (its content is not looked at).
bool offers(const QMimeData& data);
std::vector<Uuid> decode(const QMimeData& data);

}  // namespace quorvale::app::AssetIDsPayload
