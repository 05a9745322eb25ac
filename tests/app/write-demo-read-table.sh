#!/usr/bin/env bash
# write-demo-read-table.sh DIR: writes tests/app/DemoReadTable.h from the lines that the demo's
# read test recorded into DIR, one file a flow (run it with TARN_DEMO_READ_TABLE_DIR=DIR):
#   mkdir -p /tmp/reads && TARN_DEMO_READ_TABLE_DIR=/tmp/reads TARN_JOBS=4 ./test.sh -R tst_DemoReads
#   tests/app/write-demo-read-table.sh /tmp/reads
set -euo pipefail
dir=$1
table="$(dirname "$0")/DemoReadTable.h"
shopt -s nullglob
recorded=("$dir"/[0-9][0-9][0-9].inc)
members=("$dir"/[0-9][0-9][0-9].members.inc)
further=("$dir"/[0-9][0-9][0-9].further.inc)
if [ "${#recorded[@]}" -eq 0 ]; then
    echo "write-demo-read-table.sh: $dir holds no recorded flows" >&2
    exit 1
fi
{
    cat <<'HEAD'
#pragma once

#include <vector>

// The reads that each way through a demo command (DemoReadFlows.h) makes, before it acts and
// after, with nothing failing, then the changes it makes: "db: ..." and "console: ..." a
// statement of the program's on the head-office or console database, "<service>: ..." a
// request to a stand-in, as the stand-ins name it; and which of those so named it is.
// tst_DemoReads fails each in turn, and fails a flow that reads or changes otherwise. Written
// by tests/app/write-demo-read-table.sh from that test's recordings.
struct TabledRead
{
    const char *flow;
    const char *read;
    int occurrence;
    // A statement that reads one record by its id: it also fails by finding none.
    bool namesRecord = false;
    // Not a read but a change the flow makes (a write, a send): it fails too, and must not be
    // told as made.
    bool change = false;
};

inline const std::vector<TabledRead> TabledReads = {
HEAD
    cat "${recorded[@]}"
    cat <<'MEMBERS'
};

// The members of the stand-ins' JSON answers to each of a flow's reads that the program read,
// as the reply reader told them: where each stands ("resource[0].orderTotal"; of records of
// one shape, the first record's), the form the program read it in, and the JSON type the
// healthy answer gave it ("number", "numeric text", "text", "flag", "list", "object", "null").
// tst_DemoReads gives each a wrong value, in every answer to the read, in each way that makes
// one of its type.
struct TabledMember
{
    const char *flow;
    const char *read;
    const char *member;
    const char *form;
    const char *type;
};

inline const std::vector<TabledMember> TabledMembers = {
MEMBERS
    if [ "${#members[@]}" -gt 0 ]; then
        cat "${members[@]}"
    fi
    echo "};"
    cat <<'FURTHER'

// The members the program read beyond the first record of the first answer to a read, as the
// reply reader told them (DemoMemberReach): "second record", a member of the record after the
// first in one of the lists on its way (where the healthy answer has one); "second read", a
// member of the second answer to a read the flow makes twice. tst_DemoReads gives each a wrong
// value there alone.
struct TabledFurtherMember
{
    const char *flow;
    const char *read;
    const char *reach;
    const char *member;
    const char *form;
    const char *type;
};

inline const std::vector<TabledFurtherMember> TabledFurtherMembers = {
FURTHER
    if [ "${#further[@]}" -gt 0 ]; then
        cat "${further[@]}"
    fi
    echo "};"
} >"$table"
echo "wrote $table from ${#recorded[@]} flows"
