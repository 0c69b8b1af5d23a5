/*
 * Turns rows of CODES_OPERATIONS into TCodeOperation values and gives the list of codes to offer.
 * ChargerCodes builds the query from its arguments, leaves out what the structure excludes and
 * hands each kept row to Create, which reduces letter columns to one upper-case letter and trims
 * the texts. It then completes the RacineEmet flag that Create read.
 */
#include "pilvo/budget_decisions/operation_code.h"

#include "platform/db/statement.h"

namespace qor::pilvo::budget_decisions {

namespace {

// Each text column read with a blank appended, so that an empty value gives a blank letter.
QChar premiere(db::Dataset& q, const char* champ) {
    const QString v = q.FieldByName(QString::fromLatin1(champ)).AsString() + QLatin1Char(' ');
    return v.at(0).toUpper();
}

QString texte(db::Dataset& q, const char* champ) {
    return q.FieldByName(QString::fromLatin1(champ)).AsString().trimmed();
}

}  // namespace

TCodeOperation TCodeOperation::Create(db::Dataset& q) {
    TCodeOperation c;
    c.CodeOperationID = q.FieldByName("CODE_OPERATION_ID").AsInteger();
    c.TypeOperation = premiere(q, "TYPE_OPERATION");
    c.Libelle = texte(q, "LIBELLE");
    c.InfoVoteLettre = premiere(q, "INFO_VOTE");
    c.InfoVote = c.InfoVoteLettre == QLatin1Char('I');
    c.Receptrice = premiere(q, "RECEPTRICE") == QLatin1Char('O');
    c.Emettrice = premiere(q, "EMETTRICE") == QLatin1Char('O');
    c.SaisieNegative = premiere(q, "SAISIE_NEGATIVE") == QLatin1Char('O');
    // P alone gives true; M, a blank or another letter gives false.
    c.EmetteurPlus = premiere(q, "EMETTEUR_PLUS_MOINS") == QLatin1Char('P');
    c.ServiceEmetteur = premiere(q, "SERVICE_EMETTEUR");
    c.DomaineEmetteur = texte(q, "DOMAINE_EMETTEUR");
    c.ActiviteEmetteur = texte(q, "ACTIVITE_EMETTEUR");
    c.ServiceRecepteur = premiere(q, "SERVICE_RECEPTEUR");
    c.DomaineRecepteur = texte(q, "DOMAINE_RECEPTEUR");
    c.ActiviteRecepteur = texte(q, "ACTIVITE_RECEPTEUR");
    c.RecetteDepense = premiere(q, "RECETTE_DEPENSE");
    c.RacineEmet = q.FieldByName("RACINE_EMET").AsInteger() > 0;
    c.EmettriceExiste = premiere(q, "EMETTRICE_EXISTE") == QLatin1Char('O');
    return c;
}

QString TCodeOperation::Texte() const { return QString::number(CodeOperationID) + QStringLiteral(" - ") + Libelle; }

std::vector<TCodeOperation> ChargerCodes(db::Connection& c, const QString& etablissementId, int typeStructure,
                                         int nature, bool historique) {
    QString s = QStringLiteral(
        "SELECT CO.*, (SELECT COUNT(CE.RACINE_EMET) FROM COMPTES_EMETTEURS CE WHERE CE.CODE_OPERATION_ID = "
        "CO.CODE_OPERATION_ID) AS RACINES FROM CODES_OPERATIONS CO");
    // The history skips this filter and the one on code 22, so typeStructure and nature have no
    // effect there. Otherwise, a nature other than 0 leaves out code 11.
    if (!historique) s += nature == 0 ? QStringLiteral(" WHERE CO.CODE_OPERATION_ID = 11") : QStringLiteral(" WHERE CO.CODE_OPERATION_ID <> 11");
    s += QStringLiteral(" ORDER BY CO.INFO_VOTE, CO.CODE_OPERATION_ID, CO.TYPE_OPERATION");
    bool sans22 = false;
    if (!historique && typeStructure == 3) {
        const QString premier = db::ScalarString(
            c,
            QStringLiteral("SELECT CODE FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = :ETAB AND TYPE_SERVICE = 'G' "
                           "ORDER BY ORDRE, SERVICE_REFERENCE_ID LIMIT 1"),
            {{"ETAB", etablissementId}});
        // For structure 3, code 22 stays only if the first service of type G, by ORDRE then
        // identifier, has exactly the code SRH.
        sans22 = premier.trimmed() != QLatin1String("SRH");
    }
    auto q = db::OpenStatement(c, s);
    std::vector<TCodeOperation> codes;
    for (q->First(); !q->Eof(); q->Next()) {
        if (sans22 && q->FieldByName("CODE_OPERATION_ID").AsInteger() == 22) continue;
        TCodeOperation code = TCodeOperation::Create(*q);
        // Either source is enough: the mark in the row itself, or at least one non-null root in
        // COMPTES_EMETTEURS.
        code.RacineEmet = code.RacineEmet || q->FieldByName("RACINES").AsInteger() > 0;
        codes.push_back(code);
    }
    return codes;
}

}  // namespace qor::pilvo::budget_decisions
