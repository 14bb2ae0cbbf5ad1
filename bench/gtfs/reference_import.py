#!/usr/bin/python3
"""A plain Python import of a GTFS feed folder, for comparing speed and memory with hy3 import-gtfs.

It does what the importer does for a feed without loops, with the csv module and dictionaries:
the same grouping of trips into stop patterns, the same fare lookup (the route's own
origin-destination rule, then that of no route, then the wildcard rules), the same ticket numbers
by fare section and cuts for the board, and writes N.hy3, Ntp.csv, Ntimes.csv and routes.csv.

    bench/gtfs/region_feed times /tmp/times        # or: fares, city
    /usr/bin/time -v /usr/bin/python3 bench/gtfs/reference_import.py /tmp/times /tmp/out-py
    /usr/bin/time -v build/tools/hy3/hy3 import-gtfs /tmp/times /tmp/out-cpp
"""

import csv
import os
import struct
import sys
import unicodedata

MAX_ROWS = 301
MAX_TICKETS = 50
COLUMNS = 150


def table(folder, name):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        return
    with open(path, newline="", encoding="utf-8-sig") as f:
        for row in csv.DictReader(f):
            yield {k.strip(): (v or "").strip() for k, v in row.items() if k is not None}


WIDE = {c: c + 0xFEE0 for c in range(0x21, 0x7F)}
WIDE[0x20] = 0x3000


def board_name(name):
    """The full-width forms the board shows, one character to a cell."""
    out = []
    for ch in name:
        if "\uff61" <= ch <= "\uff9f":
            out.append(unicodedata.normalize("NFKC", ch))
        else:
            out.append(ch.translate(WIDE))
    return unicodedata.normalize("NFC", "".join(out))


def seconds(text):
    if not text:
        return None
    h, m, s = text.split(":")
    return int(h) * 3600 + int(m) * 60 + int(s)


def hms(t):
    return "%02d:%02d:%02d" % (t // 3600, t // 60 % 60, t % 60)


def main(feed, out):
    stops = {}
    for r in table(feed, "stops.txt"):
        stops[r["stop_id"]] = (r["stop_name"], r.get("zone_id", ""), r.get("parent_station", ""))
    routes = [r for r in table(feed, "routes.txt")]
    trips, trips_of = {}, {}
    for r in table(feed, "trips.txt"):
        trips[r["trip_id"]] = r
        trips_of.setdefault(r["route_id"], []).append(r["trip_id"])
    calls = {}
    for r in table(feed, "stop_times.txt"):
        calls.setdefault(r["trip_id"], []).append(
            (int(r["stop_sequence"]), r["stop_id"], seconds(r.get("arrival_time")), seconds(r.get("departure_time"))))
    prices = {r["fare_id"]: int(round(float(r["price"]))) for r in table(feed, "fare_attributes.txt")}
    od = {}
    for r in table(feed, "fare_rules.txt"):
        if r["fare_id"] not in prices or r.get("contains_id"):
            continue
        key = (r.get("route_id", ""), r.get("origin_id", ""), r.get("destination_id", ""))
        od.setdefault(key, set()).add(prices[r["fare_id"]])
    od = {k: min(v) for k, v in od.items()}

    def fare(route, o, d):
        if o and d:
            for k in ((route, o, d), ("", o, d)):
                if k in od:
                    return od[k]
        for rt in (route, ""):
            for k in ((rt, o, ""), (rt, "", d), (rt, "", "")):
                if (k[1] or k[2] or k == (rt, "", "")) and k in od:
                    return od[k]
        return -1

    os.makedirs(out, exist_ok=True)
    index = ["route_number,route_id,route_name,direction,first_stop,last_stop,stops,tickets,part"]
    number = 0
    for route in routes:
        rid = route["route_id"]
        patterns = {}
        for t in trips_of.get(rid, []):
            c = sorted(calls.get(t, []))
            if c:
                patterns.setdefault(tuple(x[1] for x in c), []).append((t, c))
        for seq, ptrips in patterns.items():
            n = len(seq)
            if n < 2:
                continue
            zones = [stops[s][1] for s in seq]
            w = min(n, MAX_ROWS)
            F = {}
            for i in range(n):
                for j in range(i + 1, min(n, i + w)):
                    F[i, j] = fare(rid, zones[i], zones[j])

            def opens(i, end):
                return any(F[i, j] != F[i - 1, j] for j in range(i + 1, end + 1))

            parts, p, tickets = [], 0, 1
            for i in range(1, n):
                if i - p + 1 > MAX_ROWS:
                    parts.append((p, i - 1))
                    p, tickets = i - 1, 1
                o = opens(i, min(n - 1, p + MAX_ROWS - 1))
                if o and tickets == MAX_TICKETS:
                    parts.append((p, i))
                    p, tickets = i, 1
                    continue
                if o:
                    tickets += 1
            parts.append((p, n - 1))
            for part, (a, b) in enumerate(parts):
                number += 1
                ticket, first = {a: 1}, [a]
                for i in range(a + 1, b):
                    ticket[i] = ticket[i - 1]
                    if opens(i, b):
                        ticket[i] += 1
                        first.append(i)
                ticket[b] = ticket[b - 1]
                data = bytearray(struct.pack("<h", b - a + 1))
                for i in range(a, b + 1):
                    name = board_name(stops[seq[i]][0]).encode("cp932", "replace")
                    cols = [0] * COLUMNS
                    for t, f in enumerate(first):
                        cols[t] = 0 if f >= i else max(F[f, i], 0)
                    data += struct.pack("<H", len(name)) + name + struct.pack("<h", ticket[i]) + struct.pack("<150h", *cols)
                with open(os.path.join(out, "%d.hy3" % number), "wb") as f:
                    f.write(data)
                lines = ['"ご乗車ありがとうございます。このバスは、%sゆきです。",0,0' % stops[seq[-1]][0]]
                for i in range(a + 1, b + 1):
                    lines.append('"次は、%s%sです。",1,1' % ("終点、" if i == n - 1 else "", stops[seq[i]][0]))
                with open(os.path.join(out, "%dtp.csv" % number), "wb") as f:
                    f.write(("\r\n".join(lines) + "\r\n").encode("cp932", "replace"))
                with open(os.path.join(out, "%dtimes.csv" % number), "w", newline="", encoding="utf-8") as f:
                    wr = csv.writer(f, lineterminator="\r\n")
                    wr.writerow(["trip_id", "service_id", "trip_headsign", "direction_id"] +
                                [x for r in range(1, b - a + 2) for x in ("arrival_%d" % r, "departure_%d" % r)])
                    for t, c in ptrips:
                        trip = trips[t]
                        times = []
                        for k in range(a, b + 1):
                            times += [hms(c[k][2] or 0), hms(c[k][3] or 0)]
                        wr.writerow([t, trip.get("service_id", ""), trip.get("trip_headsign", ""), trip.get("direction_id", "")] + times)
                index.append(",".join([str(number), rid, route.get("route_long_name") or route.get("route_short_name", ""),
                                       ptrips[0][1] and trips[ptrips[0][0]].get("direction_id", ""), stops[seq[a]][0],
                                       stops[seq[b]][0], str(b - a + 1), str(len(first)),
                                       "%d/%d" % (part + 1, len(parts)) if len(parts) > 1 else ""]))
    with open(os.path.join(out, "routes.csv"), "w", encoding="utf-8-sig", newline="") as f:
        f.write("\r\n".join(index) + "\r\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: reference_import.py FEED_FOLDER OUTDIR")
    main(sys.argv[1], sys.argv[2])
