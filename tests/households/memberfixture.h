#pragma once

// A household with members, made through the program's own operations.

#include "householdfixture.h"
#include "households/members.h"

#include <QDate>

inline MemberInput Person(const QString &nume, const QString &prenume, const QString &relation, int rand,
                          const QString &cnp = QString(), const QString &decedat = QStringLiteral("NU"))
{
    MemberInput in;
    in.rand = rand;
    in.nume = nume;
    in.prenume = prenume;
    in.relation = relation;
    in.cnp = cnp;
    in.decedat = decedat;
    in.sex = QStringLiteral("M");
    return in;
}

// One volume of the locality and type with one household per position; returns their IDIDs.
inline QList<qint64> MakeHouseholds(AppContext &ctx, const QString &locality, int type, int volume,
                                    const QList<int> &positions)
{
    QList<qint64> ids;
    MakeVolume(ctx, Vol(locality, type, volume), positions, &ids);
    return ids;
}

// The member at a row as the list shows it (an empty one at that row when there is none).
inline Member Row(MemberStore &store, int rand)
{
    for (const Member &m : store.members())
        if (m.rand == rand)
            return m;
    Member none;
    none.rand = rand;
    return none;
}

// Gives the empty head row its person (through the change of a member, as the clerk does).
inline void NameHead(AppContext &ctx, qint64 idid, const QString &nume, const QString &prenume,
                     const QString &cnp = QString(), const QString &year = QStringLiteral("2010"))
{
    MemberInput head = Person(nume, prenume, HeadRelation, 1, cnp);
    MemberStore store(ctx, idid, year);
    store.ChangeMember(Row(store, 1), head);
}

inline QStringList MemberRows(Database &db, qint64 idid, const QString &year = QStringLiteral("2010"))
{
    QStringList rows;
    for (const Member &m : ReadMembers(db, idid, year))
        rows << QStringLiteral("%1 %2 %3 %4").arg(m.rand).arg(m.nume, m.prenume, m.cod);
    return rows;
}
