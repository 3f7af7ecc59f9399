#pragma once
#include <QString>

// Operator passwords are kept as salted, slow hashes (Argon2id, in the
// self-describing text form that carries its own salt and cost).

// The hash text of a password, as stored in users.password.
QString HashPassword(const QString& password);
// Whether a stored text is such a hash (rather than an older Base64 text).
bool IsPasswordHash(const QString& stored);
// Whether the password matches a stored hash.
bool VerifyPasswordHash(const QString& stored, const QString& password);

namespace testing {
// Tests only: hashes made from now on take the least time and memory the
// library allows, so that a test logs in quickly. Never called by the program.
void UseCheapHashes();
}  // namespace testing
