/*
 * Matches suppliers received with reversal mandates against the stored ones, and plans those that
 * are absent until they can be created. ChargerFournisseurs must run first: it fills entrees_ and
 * its indexes, which DetermineFournisseur reads and extends for each received record.
 * DetermineFournisseur returns a positive supplier id when one exists, otherwise zero or a
 * negative number encoding a position in entrees_. AttribuerMandat takes that reference to tie the
 * planned entry to its mandate. MAJFourMandat then finds or creates each planned supplier, writes
 * its id on the mandate and empties the whole state, so references do not outlive it.
 */
#include "pilvo/transfers/reversals/reversal_suppliers.h"

#include "framework/main_data_module.h"
#include "pilvo/suppliers/suppliers.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::reversals {

namespace {

const QString kPrefixe = QStringLiteral("PILVO : ");
const QString kConcurrent = QStringLiteral("Un autre utilisateur est en train d'effectuer la même réception");
// A suffixed name is 27 characters, a slash and two digits, 30 in all; building and parsing both
// depend on this width.
constexpr int kBase = 27;

// The base of a "/NN" name: its first 27 characters without trailing blanks; empty for another name.
QString BaseSuffixe(const QString& nom) {
    // The size test comes first because at(27) needs at least 28 characters.
    if (nom.size() < kBase + 1 || nom.at(kBase) != QLatin1Char('/')) return {};
    QString b = nom.left(kBase);
    while (!b.isEmpty() && b.back().isSpace()) b.chop(1);
    return b;
}

// The homonyms' base of a received name: the name cut to 27 characters, trailing blanks dropped.
QString BaseRecue(const QString& nom) {
    // Must cut and trim exactly as BaseSuffixe does, since the result is looked up among its keys.
    // Long names sharing their first 27 characters therefore share one numbering.
    QString b = nom.left(kBase);
    while (!b.isEmpty() && b.back().isSpace()) b.chop(1);
    return b;
}

}  // namespace

// Pads or truncates to 27 characters before the suffix: "DUPONT" with 3 gives "DUPONT", 21 blanks,
// then "/03". Beyond 99 the suffix would outgrow its two digits, so the caller stops there.
QString NomSuffixe(const QString& nom, int numero) {
    return nom.leftJustified(kBase, QLatin1Char(' '), true) + QLatin1Char('/') +
           QStringLiteral("%1").arg(numero, 2, 10, QLatin1Char('0'));
}

TFournisseursExtourne::TFournisseursExtourne(TdmMain& dm, const SessionContext& contexte)
    : dm_(dm), contexte_(contexte) {}

// Picks the one bank identifier that counts for comparison: the RIB when codeMetropole is "T", the
// IBAN otherwise. Outer blanks are ignored.
QString TFournisseursExtourne::cleBancaire(const QString& rib, const QString& iban) const {
    return (contexte_.codeMetropole == QLatin1Char('T') ? rib : iban).trimmed();
}

// Two empty bank keys compare equal, so suppliers without bank details match on payment mode
// alone.
bool TFournisseursExtourne::memeCompte(const TFournisseurMandat& e, const TFournisseurRecu& r) const {
    return e.modePaiementId == r.modePaiementId && cleBancaire(e.rib, e.iban) == cleBancaire(r.rib, r.iban);
}

// Call once per entry, after it is in entrees_. The indexes keep positions rather than pointers
// because the vector may reallocate as it grows; entries must not be removed or reordered while
// the indexes live.
void TFournisseursExtourne::indexer(int position) {
    const QString& nom = entrees_[static_cast<std::size_t>(position)].raisonSociale;
    parNom_[nom].push_back(position);
    ++parNomNettoye_[nom.trimmed()];
    const QString base = BaseSuffixe(nom);
    if (!base.isEmpty()) suffixes_[base].push_back(position);
}

// Counts planned entries, not distinct suppliers: one planned for two records counts twice.
int TFournisseursExtourne::Planifies() const {
    int n = 0;
    for (const auto& e : entrees_) n += e.fournisseurId == 0;
    return n;
}

void TFournisseursExtourne::ChargerFournisseurs() {
    entrees_.clear();
    parNom_.clear();
    parNomNettoye_.clear();
    suffixes_.clear();
    parMandat_.clear();
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT FOURNISSEUR_ID, COALESCE(MODE_PAIEMENT_ID, 0), RAISON_SOCIALE, COMMENTAIRE, CONTACT, "
                       "ALIMENTAIRE, DOMICILIATION, RIB, ADRESSE1, ADRESSE2, CODE_POSTAL, VILLE, TELECOPIE, TELEPHONE, "
                       "EMAIL, VAVUV_AVANCE, SEPA, BIC, IBAN FROM FOURNISSEURS ORDER BY FOURNISSEUR_ID"));
    entrees_.reserve(static_cast<std::size_t>(q->RecordCount()));
    for (q->First(); !q->Eof(); q->Next()) {
        TFournisseurMandat e;
        // NULL becomes an empty string, so a supplier with no RIB or IBAN compares equal to a
        // received record whose key is blank.
        const auto s = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString(); };
        e.fournisseurId = q->Fields(0).AsLargeInt();
        e.modePaiementId = q->Fields(1).AsInteger();
        e.raisonSociale = s(2);
        e.commentaire = s(3);
        e.contact = s(4);
        e.alimentaire = s(5);
        e.domiciliation = s(6);
        e.rib = s(7);
        e.adresse1 = s(8);
        e.adresse2 = s(9);
        e.codePostal = s(10);
        e.ville = s(11);
        e.telecopie = s(12);
        e.telephone = s(13);
        e.email = s(14);
        e.vavuvAvance = s(15);
        e.sepa = s(16);
        e.bic = s(17);
        e.iban = s(18);
        entrees_.push_back(std::move(e));
        indexer(static_cast<int>(entrees_.size()) - 1);
    }
}

std::int64_t TFournisseursExtourne::planifier(const TFournisseurRecu& r, const QString& nom) {
    TFournisseurMandat e;
    e.modePaiementId = r.modePaiementId;
    // nom may refer to a string inside entrees_, so it is copied here, before the push_back that
    // can invalidate it.
    e.raisonSociale = nom;
    e.commentaire = r.commentaire;
    e.contact = r.contact;
    e.alimentaire = QStringLiteral("N");
    e.dematerialise = QStringLiteral("N");
    e.domiciliation = r.domiciliation;
    e.rib = r.rib;
    e.adresse1 = r.adresse1;
    e.adresse2 = r.adresse2;
    e.codePostal = r.codePostal;
    e.ville = r.ville;
    e.telecopie = r.telecopie;
    e.telephone = r.telephone;
    e.sepa = r.sepa;
    e.bic = r.bic;
    e.iban = r.iban;
    entrees_.push_back(std::move(e));
    const int position = static_cast<int>(entrees_.size()) - 1;
    indexer(position);
    // The entry at position 7 is returned as -7. With no stored supplier the first planned entry
    // sits at position 0 and returns 0, so zero is a valid planned reference.
    return -position;
}

std::int64_t TFournisseursExtourne::DetermineFournisseur(const TFournisseurRecu& recu, QString& nom) {
    nom = recu.raisonSociale;
    // The same name, payment mode and bank key.
    if (auto it = parNom_.constFind(recu.raisonSociale); it != parNom_.constEnd())
        for (int p : *it) {
            const TFournisseurMandat& e = entrees_[static_cast<std::size_t>(p)];
            if (!memeCompte(e, recu)) continue;
            // One planned for an earlier record: planned again, the creation finds the first one.
            return e.fournisseurId > 0 ? e.fournisseurId : planifier(recu, e.raisonSociale);
        }
    // The name is free only if no entry bears it once outer blanks are dropped; otherwise a
    // numbered homonym is needed.
    if (!parNomNettoye_.contains(recu.raisonSociale.trimmed())) return planifier(recu, recu.raisonSociale);
    // Example: "DUPONT" is stored with account A. Received with B it is planned as "/01", with C
    // as "/02"; received with B again, it matches "/01" here and nom takes that suffixed name.
    const QString base = BaseRecue(recu.raisonSociale);
    int dernier = 0;
    if (auto it = suffixes_.constFind(base); it != suffixes_.constEnd()) {
        for (int p : *it) {
            const TFournisseurMandat& e = entrees_[static_cast<std::size_t>(p)];
            if (memeCompte(e, recu)) {
                nom = e.raisonSociale;
                return e.fournisseurId > 0 ? e.fournisseurId : planifier(recu, e.raisonSociale);
            }
        }
        // The highest number in use decides, and gaps are not filled: with "/01" and "/04" present
        // the next is "/05". Suffixes that are not numeric are skipped.
        for (int p : *it) {
            bool ok = false;
            const int n = entrees_[static_cast<std::size_t>(p)].raisonSociale.mid(kBase + 1, 2).toInt(&ok);
            if (ok) dernier = std::max(dernier, n);
        }
    }
    if (dernier >= 99)
        throw EFournisseurHomonyme(
            QStringLiteral("Le fournisseur %1 a déjà 99 homonymes : aucun nom ne peut lui être donné.")
                .arg(recu.raisonSociale.trimmed()));
    nom = NomSuffixe(recu.raisonSociale, dernier + 1);
    return planifier(recu, nom);
}

void TFournisseursExtourne::AttribuerMandat(std::int64_t reference, std::int64_t mandatExtourneId) {
    const auto position = static_cast<std::size_t>(-reference);
    // Positive references are existing suppliers and have no planned entry to tie. Zero must pass,
    // as it can denote position 0.
    if (reference > 0 || position >= entrees_.size()) return;
    entrees_[position].mandatExtourneId = mandatExtourneId;
    parMandat_.insert(mandatExtourneId, static_cast<int>(position));
}

// Answers only for mandates tied to a planned supplier, and only until MAJFourMandat clears the
// state; otherwise the name is empty.
QString TFournisseursExtourne::RaisonSocialeMandat(std::int64_t mandatExtourneId) const {
    const auto it = parMandat_.constFind(mandatExtourneId);
    return it == parMandat_.constEnd() ? QString() : entrees_[static_cast<std::size_t>(*it)].raisonSociale;
}

void TFournisseursExtourne::MAJFourMandat() {
    const QString tag = QStringLiteral("TdmAssistRecepExtourne.MAJFourMandat");
    // The destructor clears the state on every exit, exceptions included. Another attempt must
    // therefore start again from ChargerFournisseurs and the matching.
    struct Liberer {
        TFournisseursExtourne& f;
        ~Liberer() {
            f.entrees_.clear();
            f.parNom_.clear();
            f.parNomNettoye_.clear();
            f.suffixes_.clear();
            f.parMandat_.clear();
        }
    } liberer{*this};
    try {
        suppliers::TdmFournisseurs fournisseurs(dm_, contexte_);
        fournisseurs.ListeModePaiement();
        for (const TFournisseurMandat& e : entrees_) {
            if (e.fournisseurId != 0) continue;
            // Searched before creating, so when several entries plan the same supplier, the first
            // creates it and the later ones reuse its id.
            std::int64_t id = fournisseurs.RechercheFournisseurRMR(e.raisonSociale, e.modePaiementId, e.rib, e.iban);
            // A supplier is never created with a payment mode this exercise does not have.
            if (id <= 0 && e.modePaiementId != 0 && suppliers::IndiceModePaiement(fournisseurs.ModesPaiement, e.modePaiementId) < 0)
                throw EQorError(QStringLiteral("Le mode de paiement %1 du fournisseur %2 n'existe pas dans cet exercice.")
                                    .arg(e.modePaiementId)
                                    .arg(e.raisonSociale.trimmed()));
            if (id <= 0) {
                suppliers::TFournisseur f;
                // Mode 0 stands for a NULL mode in the loaded rows; it skips the existence check
                // above and is passed on as -1.
                f.ModePaiementId = e.modePaiementId == 0 ? -1 : e.modePaiementId;
                f.RaisonSociale = e.raisonSociale;
                f.VavuvAvance = e.vavuvAvance;
                f.Iban = e.iban;
                f.Bic = e.bic;
                f.Sepa = e.sepa.isEmpty() ? QStringLiteral("N") : e.sepa;
                f.Email = e.email;
                f.Telephone = e.telephone;
                f.Telecopie = e.telecopie;
                f.Ville = e.ville;
                f.CodePostal = e.codePostal;
                f.Adresse2 = e.adresse2;
                f.Adresse1 = e.adresse1;
                f.Rib = e.rib;
                f.Domiciliation = e.domiciliation;
                f.Dematerialise = e.dematerialise;
                f.Alimentaire = e.alimentaire;
                f.Identifiant = e.identifiant;
                f.Contact = e.contact;
                f.Commentaire = e.commentaire;
                id = fournisseurs.InsereFournisseur(f);
                // The bank details came from the set: the log keeps what was created from what.
                dm_.Log('I',
                        kPrefixe + QStringLiteral("Fournisseur %1 (%2) créé par la réception de l'extourne : "
                                                  "domiciliation %3, RIB %4, IBAN %5, BIC %6")
                                       .arg(f.Numero, e.raisonSociale.trimmed(), e.domiciliation.trimmed(),
                                            e.rib.trimmed(), e.iban.trimmed(), e.bic.trimmed()),
                        tag);
            }
            // Runs for found and created suppliers alike; an entry tied to no mandate still gets
            // its supplier.
            if (e.mandatExtourneId > 0)
                db::Run(dm_.MyConnection(),
                        QStringLiteral("UPDATE MANDATS_EXTOURNES SET FOURNISSEUR_ID = :F WHERE MANDAT_EXTOURNE_ID = :M"),
                        {{QStringLiteral("F"), id}, {QStringLiteral("M"), e.mandatExtourneId}});
        }
    } catch (const db::DbDuplicateKey& e) {
        dm_.Log('E', kPrefixe + QStringLiteral("Erreur à la création d'un fournisseur d'un mandat d'extourne: ") +
                         QString::fromUtf8(e.what()),
                tag);
        // Thrown from inside a handler, this is not caught by the EQorError clause below, so it
        // reaches the caller unwrapped.
        throw EDBMAJImpossible(kConcurrent);
    } catch (const db::DbError& e) {
        dm_.Log('E', kPrefixe + QStringLiteral("Erreur à la création d'un fournisseur d'un mandat d'extourne: ") +
                         QString::fromUtf8(e.what()),
                tag);
        // Rethrown as is, keeping its concrete type for the caller.
        throw;
    } catch (const EQorError& e) {
        // Under the reference nomenclature in metropolitan France the modes are the nation's own:
        // the text alone.
        if (contexte_.nomenclatureReference && contexte_.codeMetropole == QLatin1Char('M'))
            throw EFournisseurExtourne(e.Message());
        throw EFournisseurExtourne(e.Message() + QStringLiteral("\rVérifiez que les modes de paiement utilisés en N-1 "
                                                                "existent en N."));
    }
}

}  // namespace qor::pilvo::reversals
