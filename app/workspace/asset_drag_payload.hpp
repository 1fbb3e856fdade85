#pragma once

// The drag payload that carries photos from the bin to the timeline: the assets' identifiers as
// upper-case UUID texts joined by single line feeds, UTF-8, no line feed after the last. The
// type is private by name only (any X11 or Wayland client can offer it), so the decoder reads
// the bytes as outside input: it never fails, it only finds fewer identifiers.

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

#include "core/base/uuid.hpp"

class QMimeData;

namespace quorvale::app {

inline constexpr char assetIDsMimeType[] = "application/x-quorvale-asset-ids";
// Payloads larger than this are not read at all (a bin never drags anywhere near it).
inline constexpr qsizetype maximumAssetPayloadBytes = 64 << 20;

QByteArray encodeAssetIDs(const std::vector<Uuid>& ids);

// The identifiers in text order, duplicates kept. Lines end at a line feed that does not follow
// a carriage return (a CR LF pair separates nothing, so lines joined that way are lost); empty
// lines, lines with anything around the UUID text and lines that are not valid UTF-8 are
// skipped, each on its own.
std::vector<Uuid> decodeAssetIDs(QByteArrayView bytes);

// Mime data holding the payload and nothing else, so file drop targets refuse it.
QMimeData* makeAssetDragMimeData(const std::vector<Uuid>& ids);

// Whether a drag offers the payload at all (its content is not looked at).
bool offersAssetIDs(const QMimeData& mime);
// The identifiers a drag carries; empty when it carries no payload or one too large to read.
std::vector<Uuid> draggedAssetIDs(const QMimeData& mime);

}  // namespace quorvale::app
