#!/usr/bin/env python3
"""A TCP relay between a game's guest and its host for the network tests.

It changes how the bytes travel, never what they are: --delay holds every
piece for some milliseconds, --split sends pieces of 1 to 7 bytes apart,
--batch gathers what arrives within some milliseconds and sends it at once;
--share says how many of the pieces are delayed or batched (1: every one).
--hold-after-ticks N stops passing the host's messages on after its N-th
tick (so the guest stands waiting at a known tick until the test kills it).
--corrupt-walk moves the target of the first walk the host sends one tile
further: the guest then plays another match than the host.
It serves one connection, writes its port to --port-file and ends when
either side does.
"""
import argparse
import asyncio
import random
import struct

TICK_KIND = 3
WALK = 0


async def pump(reader, writer, args, rng, from_host):
    try:
        await relay(reader, writer, args, rng, from_host)
    except (ConnectionError, OSError):
        pass
    writer.close()


async def relay(reader, writer, args, rng, from_host):
    pending = bytearray()  # host -> guest: the bytes of a message not yet whole
    ticks = 0
    held = False
    while True:
        data = await reader.read(65536)
        if not data:
            break
        if from_host and (args.hold_after_ticks is not None or args.corrupt_walk):
            pending += data
            out = bytearray()
            while not held and len(pending) >= 4:
                length = struct.unpack_from("<I", pending, 0)[0]
                if len(pending) < 4 + length:
                    break
                message = pending[:4 + length]
                del pending[:4 + length]
                if args.corrupt_walk and message[5] == TICK_KIND and message[22] > 0 and message[23] == WALK:
                    j = struct.unpack_from("<i", message, 36)[0]
                    struct.pack_into("<i", message, 36, j + 1)
                    args.corrupt_walk = False
                out += message
                if length >= 2 and message[5] == TICK_KIND:
                    ticks += 1
                    if ticks == args.hold_after_ticks:
                        held = True
            data = bytes(out)
            if not data:
                continue
        if args.batch and rng.random() < args.share:
            await asyncio.sleep(args.batch / 1000)
            try:
                while True:
                    more = await asyncio.wait_for(reader.read(65536), 0.0005)
                    if not more:
                        break
                    data += more
            except asyncio.TimeoutError:
                pass
        if args.delay and rng.random() < args.share:
            await asyncio.sleep(args.delay / 1000 * rng.random())
        if args.split:
            k = 0
            while k < len(data):
                n = rng.randint(1, 7)
                writer.write(data[k:k + n])
                await writer.drain()
                k += n
                if rng.random() < 0.2:
                    await asyncio.sleep(0.0002)
        else:
            writer.write(data)
            await writer.drain()


async def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--to", type=int, required=True, help="the host's port on 127.0.0.1")
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--delay", type=float, default=0)
    ap.add_argument("--split", action="store_true")
    ap.add_argument("--batch", type=float, default=0)
    ap.add_argument("--hold-after-ticks", type=int)
    ap.add_argument("--corrupt-walk", action="store_true")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--share", type=float, default=1.0, help="the share of pieces delayed or batched")
    args = ap.parse_args()
    rng = random.Random(args.seed)
    done = asyncio.Event()

    async def serve(greader, gwriter):
        hreader, hwriter = await asyncio.open_connection("127.0.0.1", args.to)
        await asyncio.wait([asyncio.ensure_future(pump(greader, hwriter, args, rng, False)),
                            asyncio.ensure_future(pump(hreader, gwriter, args, rng, True))],
                           return_when=asyncio.FIRST_COMPLETED)
        for w in (gwriter, hwriter):
            w.close()
        done.set()

    server = await asyncio.start_server(serve, "127.0.0.1", 0)
    port = server.sockets[0].getsockname()[1]
    with open(args.port_file + ".tmp", "w") as f:
        f.write(f"{port}\n")
    import os
    os.replace(args.port_file + ".tmp", args.port_file)
    await done.wait()
    server.close()


asyncio.run(main())
