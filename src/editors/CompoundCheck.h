// An .xls file's compound-file chains, checked before FreeXL reads it: FreeXL follows a stream's
// sector chain for as many bytes as the stream claims, so a damaged chain that loops made 393 218
// sheets and 727 MB of a 5.6 KB file.
#pragma once

#include <QByteArray>

// False when `bytes` is a compound file whose sector table, directory, or workbook stream
// ("Workbook" or "Book", in the file or in its mini stream) leads out of the file or back into
// itself, or claims more bytes than the file holds. Anything that is no compound file passes:
// FreeXL refuses it on its own.
bool CompoundChainsSound(const QByteArray& bytes);
