/*
 * Detects that a record changed between its loading and its saving, by comparing SHA-256 digests
 * of what a list of SELECT statements returns. Charger keeps the digest together with the
 * statements, and Verifier runs the same statements again, this time locking the rows. The lock
 * protects the save only if check and writes share one transaction.
 */
#include "framework/record_fingerprint.h"

#include <QCryptographicHash>

namespace qor {

const QString& EEnregistrementModifie::Texte() {
    static const QString text = QStringLiteral(
        "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être "
        "sauvegardées. Veuillez annuler votre saisie et rafraîchir votre affichage !");
    return text;
}

EEnregistrementModifie::EEnregistrementModifie() : EDBMAJImpossible(Texte()) {}

namespace {

// Every value length-prefixed and NULL told apart from an empty text, so that no two different
// contents give the same stream.
void ajouter(QCryptographicHash& h, const QByteArray& octets) {
    const auto n = static_cast<quint64>(octets.size());
    char taille[8];
    // Lowest byte first, whatever the machine: a length of 300 gives 2C 01 and six zero bytes.
    // With the lengths, "ab","c" and "a","bc" hash differently.
    for (int i = 0; i < 8; ++i) taille[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    h.addData(QByteArrayView(taille, 8));
    h.addData(octets);
}

}  // namespace

// Cells are hashed in the order the rows arrive, so a statement that returns several rows needs a
// fixed ORDER BY. FOR UPDATE is added at the end of the text, which must allow that clause there.
QByteArray EmpreinteEnregistrement::Lire(db::Connection& c, const LecturesEnregistrement& lectures, bool verrou) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const auto& l : lectures) {
        auto q = db::OpenStatement(c, verrou ? l.sql + QStringLiteral(" FOR UPDATE") : l.sql, l.valeurs);
        const int colonnes = q->FieldCount();
        h.addData(QByteArrayView("R", 1));
        ajouter(h, QByteArray::number(q->RecordCount()));
        for (int r = 0; r < q->RecordCount(); ++r)
            for (int col = 0; col < colonnes; ++col) {
                if (q->CellIsNull(r, col)) {
                    h.addData(QByteArrayView("N", 1));
                    continue;
                }
                h.addData(QByteArrayView("V", 1));
                // Blobs are hashed as raw bytes, since bytes that are not valid text could be
                // altered by a conversion.
                if (q->Columns()[static_cast<std::size_t>(col)].type == db::FieldType::Blob)
                    ajouter(h, q->CellValue(r, col).toByteArray());
                else
                    ajouter(h, q->CellText(r, col).toUtf8());
            }
    }
    return h.result();
}

void EmpreinteEnregistrement::Charger(db::Connection& c, LecturesEnregistrement lectures) {
    // The digest is computed before the list is moved from; if the read throws, the former state
    // stays whole.
    empreinte_ = Lire(c, lectures, false);
    lectures_ = std::move(lectures);
}

void EmpreinteEnregistrement::Verifier(db::Connection& c, const QString& message) const {
    // Without a loaded state there is nothing to compare, so the save is refused before any read.
    if (!Chargee() || Lire(c, lectures_, true) != empreinte_)
        throw message.isEmpty() ? EEnregistrementModifie() : EEnregistrementModifie(message);
}

void EmpreinteEnregistrement::VerifierModification(db::Connection& c, const EmpreinteEnregistrement* chargee,
                                                   const QString& message) {
    if (chargee) {
        chargee->Verifier(c, message);
        return;
    }
    // A null pointer counts as a changed record, so a modification cannot go through without a
    // loaded fingerprint.
    throw message.isEmpty() ? EEnregistrementModifie() : EEnregistrementModifie(message);
}

QByteArray EmpreinteEnregistrement::Relire(db::Connection& c) const {
    return Chargee() ? Lire(c, lectures_, true) : QByteArray();
}

}  // namespace qor
