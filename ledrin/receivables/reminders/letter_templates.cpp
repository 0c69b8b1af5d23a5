/*
 * Reads, adds, changes and deletes the rows of LETTRES_RELANCES. A dialog loads a template through
 * ExisteRelance, which can fill a fingerprint of the row, and hands that fingerprint back to
 * EnregistrerRelance so that a change made in between is noticed. A save runs its checks and its
 * write in one transaction; a refusal leaves before the commit with a code in `refus`. Database
 * errors for a duplicate code or a template in use become the same kind of refusal.
 */
#include "ledrin/receivables/reminders/letter_templates.h"

#include <QStringList>

#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::reminders {

// The body of each entry is left empty: ExisteRelance reads it for one template.
std::vector<LettreRelance> TdmDetailRelanceAmiable::OuvrirListe() {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT LETTRE_RELANCE_ID, LIBELLE FROM LETTRES_RELANCES ORDER BY LETTRE_RELANCE_ID"));
    std::vector<LettreRelance> r;
    for (q->First(); !q->Eof(); q->Next()) r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed(), {}});
    return r;
}

namespace {

// What a save of the template compares: its row.
LecturesEnregistrement lectures(std::int64_t id) {
    return {{QStringLiteral("SELECT * FROM LETTRES_RELANCES WHERE LETTRE_RELANCE_ID = :id"),
             {{QStringLiteral("id"), static_cast<long long>(id)}}}};
}

}  // namespace

std::optional<LettreRelance> TdmDetailRelanceAmiable::ExisteRelance(std::int64_t id, EmpreinteEnregistrement* empreinte) {
    // The fingerprint is read before the row. If another user writes between the two reads, the
    // fingerprint is the older one and the later save is refused, instead of overwriting a text
    // the dialog never showed.
    if (empreinte) empreinte->Charger(dm_.MyConnection(), lectures(id));
    // EnregistrerRelance calls this inside its transaction, so the row stays locked until that
    // transaction ends; a plain read for display takes no lock.
    const QString verrou = dm_.InTransaction() ? QStringLiteral(" FOR UPDATE") : QString();
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT LIBELLE, TEXTE FROM LETTRES_RELANCES WHERE LETTRE_RELANCE_ID = :id") + verrou,
                               {{QStringLiteral("id"), static_cast<long long>(id)}});
    if (q->IsEmpty()) return std::nullopt;
    // Just the trailing spaces of the body go: leading spaces and line breaks are part of the
    // layout as typed.
    QString texte = q->Fields(1).AsString();
    while (texte.endsWith(QLatin1Char(' '))) texte.chop(1);
    return LettreRelance{id, q->Fields(0).AsString().trimmed(), texte};
}

QString TdmDetailRelanceAmiable::LimiterLignes(const QString& texte) {
    // A text of 22 lines loses its last two. Twenty lines ending in a line break split into 21,
    // the last one empty, so that final break is dropped.
    QStringList lignes = texte.split(QLatin1Char('\n'));
    while (lignes.size() > kLignesLettre) lignes.removeLast();
    return lignes.join(QLatin1Char('\n'));
}

QString TdmDetailRelanceAmiable::TexteRefusStandard() {
    return QString::fromUtf8("La lettre STANDARD ne peut être ni modifiée ni supprimée.");
}

std::int64_t TdmDetailRelanceAmiable::EnregistrerRelance(const QString& libelle, const QString& texte, std::int64_t id,
                                                         Operation operation, int& refus,
                                                         EmpreinteEnregistrement* empreinte) {
    refus = 0;
    const QString code = libelle.trimmed().toUpper();
    // A deletion needs no code, so its `libelle` may be empty.
    if (operation != Suppression && code.isEmpty()) {
        refus = 358;
        return -1;
    }
    dm_.RafraichirInstantane();
    TransactionGuard trans(dm_);
    auto& cx = dm_.MyConnection();
    try {
        if (operation == Ajout) {
            const std::int64_t nouveau = dm_.GetNewId();
            db::Run(cx, QStringLiteral("INSERT INTO LETTRES_RELANCES (LETTRE_RELANCE_ID, LIBELLE, TEXTE) VALUES (:id, :l, :t)"),
                    {{QStringLiteral("id"), static_cast<long long>(nouveau)},
                     {QStringLiteral("l"), code},
                     {QStringLiteral("t"), LimiterLignes(texte)}});
            trans.Commit();
            return nouveau;
        }
        // Read without passing `empreinte`: refilling it here with the current row would make the
        // comparison below match whatever had changed.
        const auto existante = ExisteRelance(id);
        if (!existante) {
            refus = 373;
            return -1;
        }
        // The suite's own template stays as it is, whoever asks.
        if (EstStandard(existante->libelle)) {
            // The test is on the stored code, not the one typed, so renaming STANDARD in the
            // dialog is refused too.
            refus = kRefusStandard;
            return -1;
        }
        if (operation == Modification) {
            // The template as the dialog loaded it, under lock (ExisteRelance locked the row): another
            // user's change since would be undone.
            // Without what the dialog loaded there is nothing to compare: refused, never written blind.
            try {
                EmpreinteEnregistrement::VerifierModification(cx, empreinte);
            } catch (const EEnregistrementModifie&) {
                refus = 229;
                return -1;
            }
            db::Run(cx, QStringLiteral("UPDATE LETTRES_RELANCES SET LIBELLE = :l, TEXTE = :t WHERE LETTRE_RELANCE_ID = :id"),
                    {{QStringLiteral("id"), static_cast<long long>(id)},
                     {QStringLiteral("l"), code},
                     {QStringLiteral("t"), LimiterLignes(texte)}});
            // Reread before the commit, while the row is still locked, so it holds this write and
            // nobody else's. It is adopted after the commit: if the commit throws, the dialog
            // keeps its former fingerprint.
            const QByteArray apres = empreinte->Relire(cx);
            trans.Commit();
            empreinte->Adopter(apres);
            return 1;
        }
        // This gives the refusal without attempting the delete; the foreign key handler below
        // covers a use recorded after this check.
        if (db::Exists(cx, QStringLiteral("SELECT 1 FROM EDITIONS_CONTENTIEUX WHERE LETTRE_RELANCE_ID = :id LIMIT 1"),
                       {{QStringLiteral("id"), static_cast<long long>(id)}})) {
            refus = 359;
            return -1;
        }
        db::Run(cx, QStringLiteral("DELETE FROM LETTRES_RELANCES WHERE LETTRE_RELANCE_ID = :id"),
                {{QStringLiteral("id"), static_cast<long long>(id)}});
        trans.Commit();
        return 0;
    } catch (const db::DbDuplicateKey&) {
        // Reached by an addition or by a modification whose new code belongs to another template.
        refus = 384;
        return -1;
    } catch (const db::DbForeignKey&) {
        // Used meanwhile by a reminder printed elsewhere.
        refus = 359;
        return -1;
    }
}

}  // namespace qor::ledrin::reminders
