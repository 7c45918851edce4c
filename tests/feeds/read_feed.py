# Reads an Atom file with feedparser, as a feed reader would, and prints what it found as JSON.
import json
import sys

import feedparser

parsed = feedparser.parse(sys.argv[1])
feed = parsed.feed
print(json.dumps({
    "bozo": bool(parsed.bozo),
    "problem": str(parsed.get("bozo_exception", "")),
    "version": parsed.get("version", ""),
    "id": feed.get("id", ""),
    "title": feed.get("title", ""),
    "subtitle": feed.get("subtitle", ""),
    "updated": feed.get("updated", ""),
    "author": feed.get("author", ""),
    "self": [link.get("href", "") for link in feed.get("links", []) if link.get("rel") == "self"],
    "entries": [{
        "id": entry.get("id", ""),
        "title": entry.get("title", ""),
        "titleType": entry.get("title_detail", {}).get("type", ""),
        "link": entry.get("link", ""),
        "updated": entry.get("updated", ""),
        "published": entry.get("published", ""),
        "summary": entry.get("summary", ""),
    } for entry in parsed.entries],
}))
