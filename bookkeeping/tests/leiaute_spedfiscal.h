/*
 * Builds a table that gives, for each register code listed, how many fields come after the code on
 * a line and which register it hangs from. leiaute017 fills one LeiauteSped through a small helper
 * on the first call and hands out that same read-only object afterwards. Counts go into campos and
 * parents into pai, both keyed by the register code, so a test can give the table to the checker
 * and have a written file compared with it.
 */
#pragma once
// The layout of an EFD ICMS/IPI file of layout "017" (periods of 2026): the fields after REG of
// every register the tests write, and the parent each one must follow. Counted from the register
// tables; the checker of conferencia_sped.h recounts every file against it.
#include "bookkeeping/tests/conferencia_sped.h"

namespace quorel::testes {

// The layout of a file of layout "017" for a period of 2026: fields after REG of every register
// these tests write, and the parent each one must follow. Counted from the register tables.
inline const LeiauteSped& leiaute017()
{
    // The lambda runs once, on the first call, because l is a function-local static; the language
    // makes a second thread wait for that first build. The reference returned stays valid until
    // the program ends, and l is const so that one test cannot change the table another test
    // reads.
    static const LeiauteSped l = [] {
        LeiauteSped x;
        // The count is stored for every code passed, the parent only when pai is not empty, so a
        // missing key in x.pai means that no parent is recorded. Writing through the index
        // operator makes a second row for the same code overwrite the first without notice. For
        // example, E100 with a count of 2 accounts for |E100|01112026|30112026|, two fields after
        // the code.
        auto reg = [&](const char* r, int n, const char* pai = "") {
            x.campos[QString::fromLatin1(r)] = n;
            if (*pai) x.pai[QString::fromLatin1(r)] = QString::fromLatin1(pai);
        };
        // The opening register of the file has no parent, since no line comes before it.
        for (const char* r : {"0000"})
            reg(r, 14);
        reg("0001", 1);
        reg("0005", 9, "0001");
        reg("0100", 13, "0001");
        reg("0150", 12, "0001");
        reg("0190", 2, "0001");
        reg("0200", 12, "0001");
        reg("0990", 1);
        // Block openers and closers carry one field each and are left without a parent. 0001 and
        // 0990 above get the same treatment, and so does 9999, which closes the file.
        for (const char* r : {"B001", "B990", "C001", "C990", "D001", "D990", "E001", "E990", "G001", "G990", "H001",
                              "H990", "K001", "K990", "1001", "1990", "9001", "9990", "9999"})
            reg(r, 1);
        reg("9900", 2, "9001");
        reg("E100", 2, "E001");
        reg("E110", 14, "E100");
        reg("1010", 13, "1001");
        // Block C.
        reg("C100", 28, "C001");
        reg("C101", 3, "C100");
        reg("C105", 2, "C100");
        reg("C110", 2, "C100");
        // Parents can be nested: C111 follows a C110, which follows a C100, which follows C001, so
        // each row names only the nearest level.
        reg("C111", 2, "C110");
        reg("C112", 7, "C110");
        reg("C113", 9, "C110");
        reg("C114", 5, "C110");
        reg("C115", 9, "C110");
        reg("C116", 5, "C110");
        reg("C120", 5, "C100");
        reg("C130", 7, "C100");
        reg("C140", 6, "C100");
        reg("C141", 3, "C140");
        reg("C160", 6, "C100");
        reg("C165", 12, "C100");
        reg("C170", 37, "C100");
        reg("C171", 2, "C170");
        reg("C172", 3, "C170");
        reg("C173", 7, "C170");
        reg("C174", 3, "C170");
        reg("C175", 4, "C170");
        reg("C176", 26, "C170");
        reg("C177", 1, "C170");
        reg("C178", 3, "C170");
        reg("C179", 5, "C170");
        reg("C180", 10, "C170");
        reg("C181", 20, "C170");
        reg("C185", 17, "C100");
        reg("C186", 18, "C100");
        reg("C190", 11, "C100");
        reg("C191", 3, "C190");
        reg("C195", 2, "C100");
        reg("C197", 7, "C195");
        reg("C300", 10, "C001");
        reg("C310", 1, "C300");
        reg("C320", 8, "C300");
        reg("C321", 9, "C320");
        reg("C330", 13, "C321");
        reg("C350", 11, "C001");
        reg("C370", 6, "C350");
        reg("C380", 15, "C370");
        reg("C390", 8, "C350");
        reg("C400", 4, "C001");
        reg("C405", 6, "C400");
        reg("C410", 2, "C405");
        reg("C420", 4, "C405");
        reg("C425", 6, "C420");
        reg("C430", 15, "C425");
        reg("C460", 9, "C405");
        reg("C465", 2, "C460");
        reg("C470", 10, "C460");
        reg("C480", 15, "C470");
        reg("C490", 7, "C405");
        reg("C495", 14, "C001");
        reg("C500", 39, "C001");
        reg("C510", 20, "C500");
        reg("C590", 10, "C500");
        reg("C591", 2, "C590");
        reg("C595", 2, "C500");
        reg("C597", 7, "C595");
        reg("C600", 21, "C001");
        reg("C601", 1, "C600");
        reg("C610", 16, "C600");
        reg("C690", 10, "C600");
        reg("C700", 8, "C001");
        reg("C790", 10, "C700");
        reg("C791", 3, "C790");
        reg("C800", 16, "C001");
        reg("C810", 7, "C800");
        reg("C815", 13, "C810");
        reg("C850", 7, "C800");
        reg("C855", 2, "C800");
        reg("C857", 7, "C855");
        reg("C860", 5, "C001");
        reg("C870", 5, "C860");
        reg("C880", 13, "C870");
        reg("C890", 7, "C860");
        reg("C895", 2, "C860");
        reg("C897", 7, "C895");
        // Block D.
        reg("D100", 24, "D001");
        reg("D101", 3, "D100");
        reg("D110", 4, "D100");
        reg("D120", 4, "D110");
        reg("D130", 13, "D100");
        reg("D140", 13, "D100");
        reg("D150", 10, "D100");
        reg("D160", 7, "D100");
        reg("D161", 7, "D160");
        reg("D162", 9, "D160");
        reg("D170", 13, "D100");
        reg("D180", 16, "D100");
        reg("D190", 8, "D100");
        reg("D195", 2, "D100");
        reg("D197", 7, "D195");
        reg("D300", 19, "D001");
        reg("D301", 1, "D300");
        reg("D310", 4, "D300");
        reg("D350", 4, "D001");
        reg("D355", 6, "D350");
        reg("D360", 2, "D355");
        reg("D365", 4, "D355");
        reg("D370", 5, "D365");
        reg("D390", 10, "D355");
        reg("D400", 15, "D001");
        reg("D410", 14, "D400");
        reg("D411", 1, "D410");
        reg("D420", 4, "D400");
        reg("D500", 23, "D001");
        reg("D510", 19, "D500");
        reg("D530", 6, "D500");
        reg("D590", 10, "D500");
        reg("D600", 0, "D001");
        reg("D610", 0, "D600");
        reg("D690", 0, "D600");
        reg("D695", 8, "D001");
        reg("D696", 10, "D695");
        reg("D697", 3, "D696");
        reg("D700", 30, "D001");
        reg("D730", 8, "D700");
        reg("D731", 1, "D730");
        reg("D735", 2, "D700");
        reg("D737", 7, "D735");
        reg("D750", 15, "D001");
        reg("D760", 8, "D750");
        reg("D761", 1, "D760");
        return x;
    }();
    return l;
}

} // namespace quorel::testes
